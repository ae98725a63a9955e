/*
 * Hands out sound ids per path. A known path answers its cached id; a new one takes a recycled or
 * fresh id and is loaded through the engine; release unloads it and returns the id for reuse.
 */
#include "echora/ECBufferManager.h"

#include "echora/ECSoundEngine.h"

LMRef<ECBufferManager> ECBufferManager::createWithEngine(ECSoundEngine* engine)
{
    return lmInit(new ECBufferManager, [engine](ECBufferManager& m) {
        m.soundEngine_ = engine;
        return true;
    });
}

int32_t ECBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    if (auto found = loadedBuffers_.find(filePath); found != loadedBuffers_.end())
        return found->second;
    if (!create)
        return ECNoBuffer;

    int32_t soundId;
    // Last freed is reused first: after ids 0, 1 and 2 are made and 1 then 2 are released, the
    // next new path gets 2.
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    if (!soundEngine_ || !soundEngine_->loadBuffer(soundId, filePath)) {
        // A failed load returns the id to the free list so it is not lost; with no engine, every
        // creation fails this way.
        freedBuffers_.push_back(soundId);
        return ECNoBuffer;
    }
    loadedBuffers_.emplace(filePath, soundId);
    return soundId;
}

void ECBufferManager::releaseBufferForFile(const std::string& filePath)
{
    int32_t soundId = bufferForFile(filePath, false);
    if (soundId == ECNoBuffer)
        return;
    if (soundEngine_)
        soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(filePath);
    freedBuffers_.push_back(soundId);
}
