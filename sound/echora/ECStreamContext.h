#pragma once
// The OpenAL context the long audio sources play in: a second context on the sound engine's
// device, so that the engine's listener gain (its mute and master gain) never reaches music.
// It keeps the engine, and with it the device, alive for as long as a player uses it.
#include "echora/ECSoundEngine.h"
#include "echora/NVContextScope.h"

#include "LMMutex.h"

class ECStreamContext : public LMObject {
public:
    // Null when the engine has no device or context.
    static LMRef<ECStreamContext> createForEngine(ECSoundEngine* engine);

    // The device's pause, which a stream keeps awake while it plays.
    ECDevicePause& devicePause() const { return *engine_->devicePause(); }

    // Makes the context current on the calling thread, under the context's lock, for its scope:
    // the context's OpenAL error flag is shared by every thread that uses it.
    class LM_SCOPED_CAPABILITY Current {
    public:
        explicit Current(ECStreamContext& context) LM_ACQUIRE(context.mutex_)
            : lock_(context.mutex_), scope_(context.context_)
        {
        }
        ~Current() LM_RELEASE() {}
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        LMLockGuard lock_;
        NVContextScope scope_;
    };

protected:
    ECStreamContext() = default;
    ~ECStreamContext() override;

private:
    LMRef<ECSoundEngine> engine_;
    LMMutex mutex_;
    ALCcontext* context_ LM_PT_GUARDED_BY(mutex_) = nullptr;
};
