#pragma once
// Runs OpenAL calls in a context of their own (the second sound manager's, or the long audio
// sources'): for the scope, that context is the calling thread's, whichever context the process
// has current (the effects engine's, say). Only the calling thread is affected, so another
// thread's OpenAL calls are not redirected.

#include <AL/alc.h>

class NVContextScope {
public:
    // The second sound manager's context.
    NVContextScope();
    explicit NVContextScope(ALCcontext* own);
    ~NVContextScope();
    NVContextScope(const NVContextScope&) = delete;
    NVContextScope& operator=(const NVContextScope&) = delete;

private:
    ALCcontext* previous_ = nullptr;
    bool switched_ = false;
};
