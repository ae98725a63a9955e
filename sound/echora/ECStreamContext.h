#pragma once
// The OpenAL context the long audio sources play in: a second context on the sound engine's
// device, so that the engine's listener gain (its mute and master gain) never reaches music.
// It keeps the engine, and with it the device, alive for as long as a player uses it.
#include "echora/ECSoundEngine.h"
#include "echora/NVContextScope.h"

#include <mutex>

class ECStreamContext : public LMObject {
public:
    // Null when the engine has no device or context.
    static LMRef<ECStreamContext> createForEngine(ECSoundEngine* engine);

    // Runs `call` with this context current on the calling thread and under the context's lock:
    // its OpenAL error flag is shared by every thread that uses it.
    template <class Call>
    auto run(Call&& call)
    {
        std::lock_guard lock(mutex_);
        NVContextScope scope(context_);
        return call();
    }

protected:
    ECStreamContext() = default;
    ~ECStreamContext() override;

private:
    LMRef<ECSoundEngine> engine_;
    ALCcontext* context_ = nullptr;
    std::mutex mutex_;
};
