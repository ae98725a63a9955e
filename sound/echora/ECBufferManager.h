#pragma once
// Maps sound file paths to sound ids of one engine, loading a file the first time it is asked
// for and recycling the ids of unloaded files. Main thread only.
#include "LMObject.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ECSoundEngine;

// The answer for a path that has no buffer.
constexpr int32_t ECNoBuffer = -1;

class ECBufferManager : public LMObject {
public:
    // The engine is not retained: its owner keeps it alive longer than the manager.
    static LMRef<ECBufferManager> createWithEngine(ECSoundEngine* engine);

    // The path's id; with `create` an unknown path is loaded now. Paths are keys exactly as
    // given. ECNoBuffer when unknown (without `create`) or when loading failed.
    int32_t bufferForFile(const std::string& filePath, bool create);
    // Unloads the path's buffer and frees its id for reuse; an unknown path is ignored.
    void releaseBufferForFile(const std::string& filePath);

protected:
    ECBufferManager() { loadedBuffers_.reserve(64); }

private:
    std::unordered_map<std::string, int32_t> loadedBuffers_;
    std::vector<int32_t> freedBuffers_;  // reused last in, first out
    ECSoundEngine* soundEngine_ = nullptr;
    int32_t nextBufferId_ = 0;
};
