/*
 * Creates load requests by adopting a freshly allocated object into an LMRef, and runs the
 * loader's pass, reading back and raising the engine's progress value after each buffer load.
 */
#include "echora/ECAsynchBufferLoader.h"

#include "echora/ECSoundEngine.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

LMRef<ECBufferLoadRequest> ECBufferLoadRequest::create(int32_t soundId, const std::string& filePath)
{
    return LMRef<ECBufferLoadRequest>::adopt(new ECBufferLoadRequest(soundId, filePath));
}

void ECAsynchBufferLoader::main()
{
    soundEngine_.setAsynchLoadProgress(0.0f);
    if (!loadRequests_.empty()) {
        // The empty check keeps this from dividing by zero. With four requests each step is 0.25,
        // and the final set to 1 covers float rounding.
        float step = 1.0f / float(loadRequests_.size());
        for (const LMRef<ECBufferLoadRequest>& request : loadRequests_) {
            soundEngine_.loadBuffer(request->soundId(), request->filePath());
            soundEngine_.setAsynchLoadProgress(soundEngine_.asynchLoadProgress() + step);
        }
    }
    soundEngine_.setAsynchLoadProgress(1.0f);
    RunLoop::main().post([] { NotificationCenter::defaultCenter().post(kECN_AsynchLoadComplete); });
}
