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
    _soundEngine.setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        float step = 1.0f / float(_loadRequests.size());
        for (const LMRef<ECBufferLoadRequest>& request : _loadRequests) {
            _soundEngine.loadBuffer(request->soundId(), request->filePath());
            _soundEngine.setAsynchLoadProgress(_soundEngine.asynchLoadProgress() + step);
        }
    }
    _soundEngine.setAsynchLoadProgress(1.0f);
    RunLoop::main()->post([] { NotificationCenter::defaultCenter()->post(kECN_AsynchLoadComplete); });
}
