#include "echora/ECBufferManager.h"

#include "echora/ECSoundEngine.h"

LMRef<ECBufferManager> ECBufferManager::createWithEngine(ECSoundEngine* engine)
{
    return lmInit(new ECBufferManager, [engine](ECBufferManager& m) {
        m.soundEngine = engine;
        return true;
    });
}

int32_t ECBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    if (auto found = loadedBuffers.find(filePath); found != loadedBuffers.end())
        return found->second;
    if (!create)
        return ECNoBuffer;

    int32_t soundId;
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    if (!soundEngine || !soundEngine->loadBuffer(soundId, filePath)) {
        freedBuffers.push_back(soundId);
        return ECNoBuffer;
    }
    loadedBuffers.emplace(filePath, soundId);
    return soundId;
}

void ECBufferManager::releaseBufferForFile(const std::string& filePath)
{
    int32_t soundId = bufferForFile(filePath, false);
    if (soundId == ECNoBuffer)
        return;
    if (soundEngine)
        soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(filePath);
    freedBuffers.push_back(soundId);
}
