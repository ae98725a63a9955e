#pragma once
// A request to load one file into one sound id, and the background operation that loads a list
// of them.
#include "LMObject.h"

#include <cstdint>
#include <string>
#include <vector>

class ECSoundEngine;

class ECBufferLoadRequest : public LMObject {
public:
    static LMRef<ECBufferLoadRequest> create(int32_t soundId, const std::string& filePath);

    const std::string& filePath() const { return filePath_; }
    int32_t soundId() const { return soundId_; }

protected:
    ECBufferLoadRequest(int32_t soundId, std::string filePath) : filePath_(std::move(filePath)), soundId_(soundId) {}

private:
    const std::string filePath_;
    const int32_t soundId_;
};

// Runs on the engine's worker thread; the engine joins that thread before it dies, so the
// loader's engine pointer outlives every run.
class ECAsynchBufferLoader {
public:
    ECAsynchBufferLoader(std::vector<LMRef<ECBufferLoadRequest>> loadRequests, ECSoundEngine& soundEngine)
        : loadRequests_(std::move(loadRequests)), soundEngine_(soundEngine) {}

    // Loads each request in order, stepping the engine's progress, then sets it to 1 and posts
    // the completion notification on the main run loop, even when every load failed.
    void main();

private:
    std::vector<LMRef<ECBufferLoadRequest>> loadRequests_;
    ECSoundEngine& soundEngine_;
};
