#pragma once
// The engine's texture store: turns file names and platform images into textures and keeps
// them under string keys, so that everything naming the same image shares one GL texture.
// Can also load a file on a worker thread with its own GL context in the view's share group
// and call back on the main thread.

#include "LMObject.h"
#include "Selector.h"
#include "textures/LMTexture2D.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class EAGLContext;
class EAGLSharegroup;
class Image;

// One background load: who to call back, with which selector, and the cache key of the file.
class LMAsyncObject : public LMObject {
public:
    static LMRef<LMAsyncObject> asyncObject(Selector selector, LMObject* target, std::string data);

    Selector selector() const { return selector_; }
    LMObject* target() const { return target_.get(); }
    const std::string& data() const { return data_; }

private:
    LMAsyncObject() = default;

    Selector selector_;
    LMRef<LMObject> target_;
    std::string data_;
};

class LMTextureCache : public LMObject {
public:
    // Made on first call.
    static LMTextureCache* sharedTextureCache();
    // Drops the shared cache (waiting for a background load in progress); the next
    // sharedTextureCache() makes a fresh, empty one.
    static void purgeSharedTextureCache();

    // Keys drop "-hd" at content scale 2. Null when the file cannot be read or made into a
    // texture (nothing is stored, so the next call tries again). Paths ending ".pvr",
    // ".pvr.gz" or ".pvr.lmz" (any case) go to the PVR reader.
    LMRef<LMTexture2D> addImage(const std::string& path);
    // Without a key the texture is made every time and not cached; with a key already cached,
    // the cached texture is answered and the image is not looked at.
    LMRef<LMTexture2D> addCGImage(const Image* image, const std::optional<std::string>& key);
    LMRef<LMTexture2D> addPVRImage(const std::string& path);
    // A raw square PVRTC file of `width` pixels a side; bpp must be 2 or 4.
    LMRef<LMTexture2D> addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width);
    // Calls `selector(target, texture)` on the main thread once the file is loaded (texture
    // null when it could not be), or at once on the calling thread when it is cached. Loads
    // run one at a time on a worker. The worker's context shares with the director's GL view,
    // or, without a view, with the calling thread's current context; with neither nothing is
    // loaded and no call-back comes (as when the worker's context cannot be made current).
    void addImageAsync(const std::string& path, LMObject* target, Selector selector);
    template <class T, class C, auto Method>
    void addImageAsync(const std::string& path, T* target, SelectorOf<C, Method> selector)
    {
        addImageAsync(path, target, lmCheckedSelector<SelectorShape::Object, T, LMTexture2D>(selector));
    }

    LMRef<LMTexture2D> textureForKey(const std::string& key) const;

    // Removes every key the texture is stored under (null: nothing).
    void removeTexture(const LMTexture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures that only the cache holds (the memory-warning path).
    void removeUnusedTextures();
    void removeAllTextures();

    // Bytes of texture memory the cached textures take; logs nothing.
    uint64_t dumpCachedTextureInfo() const;

    std::string description() const override;

protected:
    LMTextureCache();
    ~LMTextureCache() override;

private:
    static LMTextureCache* shared_;

    LMRef<LMTexture2D> cachedTexture(const std::string& key) const;
    LMRef<LMTexture2D> store(const std::string& key, LMRef<LMTexture2D> texture);
    static LMRef<LMTexture2D> textureFromJPEG(const std::string& key);
    static LMRef<LMTexture2D> textureFromImageFile(const std::string& key, const std::string& path);
    static EAGLSharegroup* viewSharegroup();

    void startLoaderIfNeeded();
    void loaderMain();
    void loadInBackground(const LMAsyncObject& job);

    std::map<std::string, LMRef<LMTexture2D>> textures_;
    // Held by addImage for its whole run; recursive because addImage may hand over to addPVRImage.
    mutable std::recursive_mutex dictLock_;
    // Held by the worker while it loads, so one load runs at a time.
    std::mutex contextLock_;

    // The worker: a queue of loads, the share group its context joins, and its context (made
    // on the worker at first use, kept until the cache goes).
    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<LMRef<LMAsyncObject>> queue_;
    LMRef<EAGLSharegroup> sharegroup_;
    LMRef<EAGLContext> auxGLcontext_;
    bool stopping_ = false;
    std::thread loader_;
};
