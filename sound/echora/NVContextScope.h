#pragma once
// Runs the second sound manager's OpenAL calls in its own context: for the scope, that context
// is the calling thread's, whichever context the process has current (the effects engine's, say).
// Only the calling thread is affected, so another thread's OpenAL calls are not redirected.

#include <AL/alc.h>

class NVContextScope {
public:
    NVContextScope();
    ~NVContextScope();
    NVContextScope(const NVContextScope&) = delete;
    NVContextScope& operator=(const NVContextScope&) = delete;

private:
    ALCcontext* previous_ = nullptr;
    bool switched_ = false;
};
