#include "textures/LMTextureCache.h"

#include "director/EAGLView.h"
#include "director/LMConfiguration.h"
#include "director/LMDirector.h"
#include "files/LMFileUtils.h"
#include "nodes/lmClassName.h"

#include "foundation/RunLoop.h"
#include "image/Image.h"
#include "image/ImageFileHeader.h"
#include "window/EAGLContext.h"
#include "Log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kNoPathText = "TextureCache: fileimage MUST not be nill";
constexpr uint32_t kPNGRoundTripOSVersion = 0x04000000;

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool isPVRPath(const std::string& lowerKey)
{
    return endsWith(lowerKey, ".pvr") || endsWith(lowerKey, ".pvr.gz") || endsWith(lowerKey, ".pvr.lmz");
}

bool isJPEGPath(const std::string& lowerKey)
{
    return endsWith(lowerKey, ".jpg") || endsWith(lowerKey, ".jpeg");
}

// No target or no selector: nothing is called, as a message to nil does nothing.
void callBack(Selector selector, LMObject* target, LMTexture2D* texture)
{
    if (target && selector)
        selector(target, texture);
}

LMRef<Image> readImageFile(const std::string& path)
{
    return Image::imageWithContentsOfFile(path);
}

} // namespace

// --- LMAsyncObject ---------------------------------------------------------------------------------

LMRef<LMAsyncObject> LMAsyncObject::asyncObject(Selector selector, LMObject* target, std::string data)
{
    LMRef<LMAsyncObject> object = LMRef<LMAsyncObject>::adopt(new LMAsyncObject);
    object->selector_ = selector;
    object->target_ = LMRef<LMObject>(target);
    object->data_ = std::move(data);
    return object;
}

// --- Shared instance ------------------------------------------------------------------------------

constinit LMSingleton<LMTextureCache> LMTextureCache::shared_;

LMTextureCache* LMTextureCache::sharedTextureCache()
{
    return shared_.instance([] { return LMRef<LMTextureCache>::adopt(new LMTextureCache); });
}

void LMTextureCache::purgeSharedTextureCache()
{
    shared_.purge();
}

LMTextureCache::LMTextureCache() : imageReader_(readImageFile)
{
    shared_.refuseSecond();
}

LMTextureCache::~LMTextureCache()
{
    // The worker reads our fields: it finishes the load in progress and stops before they go.
    {
        LMLockGuard lock(queueLock_);
        stopping_ = true;
        queue_.clear();
    }
    queueChanged_.notify_all();
    if (loader_.joinable())
        loader_.join();
}

// --- Loading ----------------------------------------------------------------------------------------

void LMTextureCache::setImageReader(LMImageReader reader)
{
    imageReader_ = reader ? std::move(reader) : LMImageReader(readImageFile);
}

// Two threads may load one key at once: the texture stored first is the one everybody gets.
LMRef<LMTexture2D> LMTextureCache::store(const std::string& key, LMRef<LMTexture2D> texture)
{
    if (!texture)
        return nullptr;
    LMLockGuard lock(dictLock_);
    return textures_.try_emplace(key, std::move(texture)).first->second;
}

LMRef<LMTexture2D> LMTextureCache::addImage(const std::string& path)
{
    LMAssert(!path.empty(), "%s", kNoPathText);
    // A name from a file may be megabytes long: no such file can be opened, and every look-up
    // would copy it many times over.
    if (path.size() >= PATH_MAX) {
        LUMARALOG("TextureCache: a file name of %zu bytes is longer than any path", path.size());
        return nullptr;
    }
    const std::string key = lmRemoveHDSuffixFromFile(path);
    if (LMRef<LMTexture2D> texture = textureForKey(key))
        return texture;

    const std::string lowerKey = lowercase(key);
    if (isPVRPath(lowerKey))
        return addPVRImage(key);
    if (isJPEGPath(lowerKey) && LMConfiguration::sharedConfiguration()->OSVersion() >= kPNGRoundTripOSVersion)
        return store(key, textureFromJPEG(key));
    return store(key, textureFromImageFile(key, path));
}

// The JPEG's pixels reach the texture through PNG data, as the platform's own loader does.
LMRef<LMTexture2D> LMTextureCache::textureFromJPEG(const std::string& key) const
{
    LMRef<Image> jpeg = readImage(LMFileUtils::fullPathFromRelativePath(key));
    if (!jpeg)
        return nullptr;
    LMRef<Image> image = Image::imageWithData(jpeg->pngRepresentation());
    return LMTexture2D::textureWithImage(image.get());
}

// When the key resolves to itself (absolute, or not in the bundle) the caller's own path, which
// may still name a "-hd" file, is resolved instead.
LMRef<LMTexture2D> LMTextureCache::textureFromImageFile(const std::string& key, const std::string& path) const
{
    std::string fullPath = LMFileUtils::fullPathFromRelativePath(key);
    if (fullPath == key && path != key)
        fullPath = LMFileUtils::fullPathFromRelativePath(path);
    LMRef<Image> image = readImage(fullPath);
    return LMTexture2D::textureWithImage(image.get());
}

// A picture too large for a texture is turned down from its file's header, as the texture would
// turn down its pixels, but before they are decoded: a file of under a megabyte may hold a
// gigabyte of them.
LMRef<Image> LMTextureCache::readImage(const std::string& fullPath) const
{
    const std::optional<ImageFileHeader> header = readImageFileHeader(fullPath);
    if (header && !LMTexture2D::takesImageOfSize(header->width, header->height))
        return nullptr;
    return imageReader_(fullPath);
}

LMRef<LMTexture2D> LMTextureCache::addCGImage(const Image* image, const std::optional<std::string>& key)
{
    LMAssert(image, "TextureCache: image MUST not be nill");
    if (key) {
        if (LMRef<LMTexture2D> texture = textureForKey(*key))
            return texture;
    }
    LMRef<LMTexture2D> texture = LMTexture2D::textureWithImage(image);
    return key ? store(*key, texture) : texture;
}

LMRef<LMTexture2D> LMTextureCache::addPVRImage(const std::string& path)
{
    LMAssert(!path.empty(), "%s", kNoPathText);
    const std::string key = lmRemoveHDSuffixFromFile(path);
    if (LMRef<LMTexture2D> texture = textureForKey(key))
        return texture;
    return store(key, LMTexture2D::textureWithPVRFile(LMFileUtils::fullPathFromRelativePath(key)));
}

LMRef<LMTexture2D> LMTextureCache::addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width)
{
    LMAssert(!path.empty(), "%s", kNoPathText);
    LMAssert(bpp == 2 || bpp == 4, "TextureCache: bpp must be either 2 or 4");
    const std::string key = lmRemoveHDSuffixFromFile(path);
    if (LMRef<LMTexture2D> texture = textureForKey(key))
        return texture;

    unsigned char* data = nullptr;
    const int64_t length = lmLoadFileIntoMemory(LMFileUtils::fullPathFromRelativePath(key).c_str(), &data);
    if (length < 0)
        return nullptr;
    const lmPixelFormat format = bpp == 2 ? kLMPixelFormatPVRTC2 : kLMPixelFormatPVRTC4;
    LMRef<LMTexture2D> texture =
        LMTexture2D::textureWithPVRTCData(data, 0, bpp, hasAlpha, width, format, static_cast<size_t>(length));
    std::free(data);
    return store(key, std::move(texture));
}

// --- Background loading -----------------------------------------------------------------------

EAGLSharegroup* LMTextureCache::viewSharegroup()
{
    EAGLView* view = LMDirector::sharedDirector()->openGLView();
    EAGLContext* context = view ? view->context() : EAGLContext::currentContext();
    return context ? context->sharegroup() : nullptr;
}

void LMTextureCache::addImageAsync(const std::string& path, LMObject* target, Selector selector)
{
    LMAssert(!path.empty(), "%s", kNoPathText);
    const std::string key = lmRemoveHDSuffixFromFile(path);
    if (LMRef<LMTexture2D> texture = textureForKey(key)) {
        callBack(selector, target, texture.get());
        return;
    }
    // The configuration is made on first use with the main context current; the worker only
    // reads it.
    LMConfiguration::sharedConfiguration();
    // Looked up for every load, on this thread: the view may come after the cache, and the
    // current context is this thread's.
    LMRef<EAGLSharegroup> sharegroup(viewSharegroup());
    LMLockGuard lock(queueLock_);
    if (!loader_.joinable())
        loader_ = std::thread([this] { loaderMain(); });
    queue_.push_back({LMAsyncObject::asyncObject(selector, target, key), std::move(sharegroup)});
    queueChanged_.notify_one();
}

void LMTextureCache::loaderMain()
{
    for (;;) {
        PendingLoad load;
        {
            LMUniqueLock lock(queueLock_);
            while (!stopping_ && queue_.empty())
                lock.wait(queueChanged_);
            if (stopping_)
                return;
            load = std::move(queue_.front());
            queue_.pop_front();
        }
        loadInBackground(load);
    }
}

void LMTextureCache::loadInBackground(const PendingLoad& load)
{
    LMLockGuard lock(contextLock_);
    const LMAsyncObject& job = *load.job;
    if (!load.sharegroup) {
        LUMARALOG("TextureCache: no GL context to share textures with; %s not loaded",
                  lmLoggablePath(job.data()).c_str());
        return;
    }
    if (!makeLoaderContextCurrent(load.sharegroup.get()))
        return;
    LMRef<LMTexture2D> texture = addImage(job.data());
    // The main context sees the upload complete only after it has finished here.
    glFinish();
    EAGLContext::setCurrentContext(nullptr);
    RunLoop::main()->post([target = LMRef<LMObject>(job.target()), selector = job.selector(), texture] {
        callBack(selector, target.get(), texture.get());
    });
}

bool LMTextureCache::makeLoaderContextCurrent(EAGLSharegroup* sharegroup)
{
    if (!auxGLcontext_ || auxGLcontext_->sharegroup() != sharegroup)
        auxGLcontext_ = EAGLContext::create(sharegroup);
    return auxGLcontext_ && EAGLContext::setCurrentContext(auxGLcontext_.get());
}

// --- Look-up and removal ----------------------------------------------------------------------

LMRef<LMTexture2D> LMTextureCache::textureForKey(const std::string& key) const
{
    LMLockGuard lock(dictLock_);
    auto found = textures_.find(key);
    return found == textures_.end() ? nullptr : found->second;
}

void LMTextureCache::removeTexture(const LMTexture2D* texture)
{
    if (!texture)
        return;
    LMLockGuard lock(dictLock_);
    std::erase_if(textures_, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void LMTextureCache::removeTextureForKey(const std::string& key)
{
    LMLockGuard lock(dictLock_);
    textures_.erase(key);
}

void LMTextureCache::removeUnusedTextures()
{
    LMLockGuard lock(dictLock_);
    std::erase_if(textures_, [](const auto& entry) { return entry.second->retainCount() == 1; });
}

void LMTextureCache::removeAllTextures()
{
    LMLockGuard lock(dictLock_);
    textures_.clear();
}

uint64_t LMTextureCache::dumpCachedTextureInfo() const
{
    LMLockGuard lock(dictLock_);
    uint64_t totalBytes = 0;
    for (const auto& [key, texture] : textures_)
        totalBytes += texture->bitsPerPixelForFormat() / 8 * texture->pixelsWide() * texture->pixelsHigh();
    return totalBytes;
}

std::string LMTextureCache::description() const
{
    LMLockGuard lock(dictLock_);
    std::string keys = "(";
    for (const auto& [key, texture] : textures_)
        keys += (keys.size() > 1 ? ", " : "") + key;
    keys += ")";
    return lmFormat("<%s = %08X | num of textures =  %i | keys: %s>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(textures_.size()),
                    keys.c_str());
}
