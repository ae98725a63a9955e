#pragma once
// The engine's texture store: turns file names and platform images into textures and keeps
// them under string keys, so that everything naming the same image shares one GL texture.
// Can also load a file on a worker thread with its own GL context in the view's share group
// and call back on the main thread.

#include "LMObject.h"
#include "LMSingleton.h"
#include "Selector.h"
#include "textures/LMTexture2D.h"
#include "LMMutex.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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

// Reads and decodes an image file; null when it cannot.
using LMImageReader = std::function<LMRef<Image>(const std::string& path)>;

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
    // null when it could not be), or at once on the calling thread when it is cached; without a
    // target or selector nothing is called. Loads run one at a time on a worker. Each load's
    // context shares with the director's GL view as it is at this call, or, without a view,
    // with the calling thread's current context; with neither that file is not loaded and no
    // call-back comes (as when the worker's context cannot be made current).
    void addImageAsync(const std::string& path, LMObject* target, Selector selector);
    template <class T, class C, auto Method>
    void addImageAsync(const std::string& path, T* target, SelectorOf<C, Method> selector)
    {
        addImageAsync(path, target, lmCheckedSelector<SelectorShape::Object, T, LMTexture2D>(selector));
    }

    // How image files are read, on whichever thread loads them (null: the platform's decoder).
    // Tests use it to hold a background load at a known point; set it before loading.
    void setImageReader(LMImageReader reader);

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
    static LMSingleton<LMTextureCache> shared_;

    // A queued load and the share group its texture must be made in (null: none to share with).
    struct PendingLoad {
        LMRef<LMAsyncObject> job;
        LMRef<EAGLSharegroup> sharegroup;
    };

    LMRef<LMTexture2D> store(const std::string& key, LMRef<LMTexture2D> texture);
    LMRef<LMTexture2D> textureFromJPEG(const std::string& key) const;
    LMRef<LMTexture2D> textureFromImageFile(const std::string& key, const std::string& path) const;
    LMRef<Image> readImage(const std::string& fullPath) const;
    static EAGLSharegroup* viewSharegroup();

    void loaderMain();
    void loadInBackground(const PendingLoad& load);
    bool makeLoaderContextCurrent(EAGLSharegroup* sharegroup) LM_REQUIRES(contextLock_);

    // Guards only the map: files are read, decoded and uploaded outside it, so a look-up never
    // waits for a load.
    mutable LMMutex dictLock_;
    std::map<std::string, LMRef<LMTexture2D>> textures_ LM_GUARDED_BY(dictLock_);
    // Held by the worker while it loads, so one load runs at a time.
    LMMutex contextLock_;
    LMImageReader imageReader_;

    // The worker: a queue of loads and its context (made on the worker for the share group of
    // the load at hand, kept until the cache goes or a load needs another group).
    LMMutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<PendingLoad> queue_ LM_GUARDED_BY(queueLock_);
    LMRef<EAGLContext> auxGLcontext_ LM_GUARDED_BY(contextLock_);
    bool stopping_ LM_GUARDED_BY(queueLock_) = false;
    std::thread loader_;
};
