#include "textures/LMTexturePVR.h"

#include "director/LMConfiguration.h"
#include "files/LMFileUtils.h"
#include "files/ZipUtils.h"
#include "gl/GLES.h"
#include "textures/LMTexture2D.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeightOffset = 4;
constexpr size_t kWidthOffset = 8;
constexpr size_t kFlagsOffset = 16;
constexpr size_t kDataLengthOffset = 20;
constexpr size_t kAlphaMaskOffset = 40;
constexpr size_t kTagOffset = 44;

constexpr uint32_t kPixelTypeBGRA8888 = 0x1A;
constexpr uint32_t kPixelTypePVRTC2 = 0x18;
constexpr uint32_t kPixelTypePVRTC4 = 0x19;

struct PixelTypeRow {
    uint32_t pixelType;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bitsPerPixel;
    bool compressed;
    lmPixelFormat pixelFormat;
};

constexpr PixelTypeRow kPixelTypeTable[] = {
    {0x10, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, kLMPixelFormatRGBA4444},
    {0x11, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, kLMPixelFormatRGB5A1},
    {0x12, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, kLMPixelFormatRGBA8888},
    {0x13, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, kLMPixelFormatRGB565},
    {0x1B, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, kLMPixelFormatA8},
    {0x16, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, kLMPixelFormatI8},
    {0x17, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, kLMPixelFormatAI88},
    {kPixelTypePVRTC2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 2, true, kLMPixelFormatPVRTC2},
    {kPixelTypePVRTC4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4, true, kLMPixelFormatPVRTC4},
    {kPixelTypeBGRA8888, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, kLMPixelFormatRGBA8888},
};
constexpr uint32_t kNoRow = UINT32_MAX;

uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

uint32_t findRow(uint32_t pixelType)
{
    for (uint32_t row = 0; row < std::size(kPixelTypeTable); ++row) {
        if (kPixelTypeTable[row].pixelType == pixelType)
            return row;
    }
    return kNoRow;
}

bool isPowerOfTwo(uint32_t n)
{
    return lmNextPowerOfTwo(n) == n;
}

// Bytes a level of w x h needs, or 0 when that is more than `available`. PVRTC levels are
// whole blocks, at least 2 x 2 of them; uncompressed levels are exactly w x h pixels.
uint64_t levelSize(const PixelTypeRow& row, uint64_t w, uint64_t h, uint64_t available)
{
    uint64_t blocksAcross = w;
    uint64_t blocksDown = h;
    uint64_t bytesPerBlock = row.bitsPerPixel / 8;
    if (row.compressed) {
        uint64_t blockWidth = row.pixelType == kPixelTypePVRTC4 ? 4 : 8;
        uint64_t blockPixels = blockWidth * 4;
        blocksAcross = std::max<uint64_t>(w / blockWidth, 2);
        blocksDown = std::max<uint64_t>(h / 4, 2);
        bytesPerBlock = blockPixels * row.bitsPerPixel / 8;
    }
    // Checked in two steps so that the product cannot overflow.
    uint64_t rowBytes = blocksAcross * bytesPerBlock;
    if (rowBytes > available)
        return 0;
    uint64_t size = rowBytes * blocksDown;
    return size > available ? 0 : size;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int64_t loadPVRFile(const std::string& path, unsigned char** data)
{
    std::string lower = lowercase(path);
    if (lower.ends_with(".lmz"))
        return lmInflateLMZFile(path.c_str(), data);
    if (lower.ends_with(".gz"))
        return lmInflateGZipFile(path.c_str(), data);
    return lmLoadFileIntoMemory(path.c_str(), data);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of a "file:" URL, percent-escapes decoded; empty for any other URL.
std::string pathOfFileURL(const std::string& url)
{
    constexpr std::string_view kScheme = "file://";
    if (!lowercase(url.substr(0, kScheme.size())).starts_with(kScheme))
        return "";
    std::string rest = url.substr(kScheme.size());
    if (rest.starts_with("localhost/"))
        rest.erase(0, std::strlen("localhost"));
    if (!rest.starts_with('/'))
        return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        bool escaped = rest[i] == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 && hexDigit(rest[i + 2]) >= 0;
        if (!escaped) {
            path += rest[i];
            continue;
        }
        path += static_cast<char>(hexDigit(rest[i + 1]) << 4 | hexDigit(rest[i + 2]));
        i += 2;
    }
    return path;
}

} // namespace

LMRef<LMTexturePVR> LMTexturePVR::pvrTextureWithContentsOfFile(const std::string& path)
{
    return lmInit(new LMTexturePVR, [&](LMTexturePVR& t) { return t.initWithContentsOfFile(path); });
}

LMRef<LMTexturePVR> LMTexturePVR::pvrTextureWithContentsOfURL(const std::string& url)
{
    return lmInit(new LMTexturePVR, [&](LMTexturePVR& t) { return t.initWithContentsOfURL(url); });
}

bool LMTexturePVR::initWithContentsOfFile(const std::string& path)
{
    unsigned char* data = nullptr;
    int64_t length = loadPVRFile(path, &data);
    if (length < 0)
        return false;
    LMTextureSupport support = lmCurrentTextureSupport();
    bool created = unpackPVRData(data, static_cast<size_t>(length), support) && createGLTexture(support);
    std::free(data);
    // The levels pointed into the file data, which is gone now.
    for (Mipmap& mipmap : mipmaps_)
        mipmap.address = nullptr;
    return created;
}

bool LMTexturePVR::initWithContentsOfURL(const std::string& url)
{
    std::string path = pathOfFileURL(url);
    return !path.empty() && initWithContentsOfFile(path);
}

LMTexturePVR::~LMTexturePVR()
{
    if (name_ && !retainName_)
        glDeleteTextures(1, &name_);
}

bool LMTexturePVR::unpackPVRData(const unsigned char* data, size_t length, const LMTextureSupport& support)
{
    numberOfMipmaps_ = 0;
    if (!data || length < kHeaderLength || std::memcmp(data + kTagOffset, "PVR!", 4) != 0)
        return false;
    uint32_t height = readLittleEndian32(data + kHeightOffset);
    uint32_t width = readLittleEndian32(data + kWidthOffset);
    uint32_t dataLength = readLittleEndian32(data + kDataLengthOffset);
    if (width == 0 || height == 0 || dataLength == 0 || dataLength > length - kHeaderLength)
        return false;
    if (!support.supportsNPOT && !(isPowerOfTwo(width) && isPowerOfTwo(height)))
        return false;
    uint32_t row = findRow(readLittleEndian32(data + kFlagsOffset) & 0xFF);
    if (row == kNoRow)
        return false;
    const PixelTypeRow& type = kPixelTypeTable[row];
    if (type.pixelType == kPixelTypeBGRA8888 && !support.supportsBGRA8888)
        return false;

    tableFormatIndex_ = row;
    width_ = width;
    height_ = height;
    hasAlpha_ = readLittleEndian32(data + kAlphaMaskOffset) != 0;
    format_ = type.pixelFormat;

    uint64_t w = width, h = height;
    for (uint64_t offset = 0; offset < dataLength;) {
        uint64_t size = levelSize(type, w, h, dataLength - offset);
        if (size == 0 || !addMipmap(data + kHeaderLength + offset, size))
            return false;
        offset += size;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return true;
}

bool LMTexturePVR::addMipmap(const unsigned char* address, uint64_t len)
{
    if (numberOfMipmaps_ == kMaxMipmaps)
        return false;
    mipmaps_[numberOfMipmaps_++] = {address, static_cast<uint32_t>(len)};
    return true;
}

bool LMTexturePVR::createGLTexture(const LMTextureSupport& support)
{
    if (numberOfMipmaps_ == 0)
        return false;
    const PixelTypeRow& type = kPixelTypeTable[tableFormatIndex_];
    if (type.compressed && !support.supportsPVRTC)
        return false;
    if (name_)
        glDeleteTextures(1, &name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    lmCheckGLError("-[LMTexturePVR createGLTexture]");

    GLsizei w = static_cast<GLsizei>(width_), h = static_cast<GLsizei>(height_);
    for (int level = 0; level < numberOfMipmaps_; ++level) {
        const Mipmap& mipmap = mipmaps_[level];
        if (type.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, type.internalFormat, w, h, 0,
                                   static_cast<GLsizei>(mipmap.len), mipmap.address);
        else
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(type.internalFormat), w, h, 0, type.format,
                         type.type, mipmap.address);
        if (glGetError() != GL_NO_ERROR)
            return false;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return true;
}
