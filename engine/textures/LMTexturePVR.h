#pragma once
// Reads a texture file in the PVR version 2 container (plain, ".gz" or ".lmz"), splits its
// payload into mipmap levels and uploads them into one GL texture. Unpacking needs no GL
// context; only createGLTexture does.

#include "LMObject.h"
#include "textures/LMTextureSupport.h"
#include "textures/lmPixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class LMTexturePVR : public LMObject {
public:
    static constexpr int kMaxMipmaps = 16;
    static constexpr size_t kHeaderLength = 52;

    // One mipmap level: bytes inside the data given to unpackPVRData.
    struct Mipmap {
        const unsigned char* address = nullptr;
        uint32_t len = 0;
    };

    // Null, with the reason logged, when the file cannot be read or decompressed, is not a
    // well-formed PVR file, or the current context cannot take its format or size. A compressed
    // file is inflated no further than its header states.
    static LMRef<LMTexturePVR> pvrTextureWithContentsOfFile(const std::string& path);
    // Only "file:" URLs; others answer null.
    static LMRef<LMTexturePVR> pvrTextureWithContentsOfURL(const std::string& url);

    virtual bool initWithContentsOfFile(const std::string& path);
    virtual bool initWithContentsOfURL(const std::string& url);

    // Checks the header and builds the level table; the levels point into `data`, which must
    // outlive their use. Rejects, with the reason when asked, a file shorter than its header or
    // its stated data length, a zero size or data length, a size beyond the largest texture, a
    // data length beyond what all levels of the size take, a truncated level, and more than
    // kMaxMipmaps levels.
    [[nodiscard]] bool unpackPVRData(const unsigned char* data, size_t length, const LMTextureSupport& support,
                                     std::string* reason = nullptr);
    // Uploads the unpacked levels into a new GL texture (needs a current context); false with the
    // reason when asked.
    [[nodiscard]] bool createGLTexture(const LMTextureSupport& support, std::string* reason = nullptr);

    uint32_t name() const { return name_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    lmPixelFormat format() const { return format_; }
    // YES: the GL texture outlives this object (whoever took the name deletes it).
    bool retainName() const { return retainName_; }
    void setRetainName(bool retainName) { retainName_ = retainName; }

    int numberOfMipmaps() const { return numberOfMipmaps_; }
    const Mipmap& mipmap(int level) const { return mipmaps_[level]; }

protected:
    LMTexturePVR() = default;
    ~LMTexturePVR() override;

private:
    bool addMipmap(const unsigned char* address, uint64_t len);

    Mipmap mipmaps_[kMaxMipmaps];
    int32_t numberOfMipmaps_ = 0;
    uint32_t tableFormatIndex_ = UINT32_MAX;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t name_ = 0;
    bool hasAlpha_ = false;
    bool retainName_ = false;
    lmPixelFormat format_ = kLMPixelFormatRGBA8888;
};
