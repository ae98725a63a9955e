/*
 * Loads PVR version 2 texture files into one GL texture. A plain, gzip or LMZ file is read into
 * memory, and its 52-byte header is checked against the current context's limits. The payload is
 * then cut into mipmap levels that point into that memory, and each level is uploaded. On the
 * compressed paths the header is read twice: once while inflating, to stop at the length it
 * states, and again by unpackPVRData on the whole buffer. unpackPVRData must run before
 * createGLTexture, which reads the table row and levels it leaves behind.
 */
#include "textures/LMTexturePVR.h"

#include "director/LMConfiguration.h"
#include "files/LMFileUtils.h"
#include "files/ZipUtils.h"
#include "gl/GLES.h"
#include "textures/LMTexture2D.h"

#include "Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Byte offsets of the little-endian 32-bit header fields that readHeader reads; the tag at
// kTagOffset is compared as four raw bytes instead.
constexpr size_t kHeightOffset = 4;
constexpr size_t kWidthOffset = 8;
constexpr size_t kFlagsOffset = 16;
constexpr size_t kDataLengthOffset = 20;
constexpr size_t kAlphaMaskOffset = 40;
constexpr size_t kTagOffset = 44;

// Pixel types the code treats apart: the two PVRTC ones choose the block shape in levelSize, and
// BGRA8888 needs the context's support.
constexpr uint32_t kPixelTypeBGRA8888 = 0x1A;
constexpr uint32_t kPixelTypePVRTC2 = 0x18;
constexpr uint32_t kPixelTypePVRTC4 = 0x19;

// One accepted pixel type: the GL triple for the upload (format and type go unused for compressed
// rows), the bits per pixel levelSize sizes levels with, and the engine format reported by
// format().
struct PixelTypeRow {
    uint32_t pixelType;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bitsPerPixel;
    bool compressed;
    lmPixelFormat pixelFormat;
};

// Searched by the low byte of the flags field; the index of the matching row is kept in
// tableFormatIndex_ so that createGLTexture finds the same row after unpacking.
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
// findRow's answer for a pixel type that is not in the table, and the empty value of
// PVRHeader::row.
constexpr uint32_t kNoRow = UINT32_MAX;

// The file fixes the byte order, so this gives the same value on any host.
uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

uint32_t findRow(uint32_t pixelType)
{
    // Linear scan; the first matching row wins.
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
    // Uncompressed types count each pixel as a one-pixel block. PVRTC4 at 256x256 takes 64x64
    // blocks of 16 pixels at 8 bytes each, which is 32768 bytes. A 4x4 PVRTC4 level is raised to
    // 2x2 blocks, which is 32 bytes.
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
    // Zero doubles as the refusal; unpackPVRData reads it as a level that does not fit in what is
    // left.
    return size > available ? 0 : size;
}

// Bytes of all kMaxMipmaps levels from w x h down, as unpacking splits them.
uint64_t allLevelsSize(const PixelTypeRow& row, uint64_t w, uint64_t h)
{
    // Halves exactly as unpackPVRData does, over the same kMaxMipmaps levels with 1x1 repeated.
    // The result is the most pixel data a file of this size can split into; the available bound is
    // lifted because only the sum matters here.
    uint64_t total = 0;
    for (int level = 0; level < LMTexturePVR::kMaxMipmaps; ++level) {
        total += levelSize(row, w, h, UINT64_MAX);
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return total;
}

// The checked header fields, with the table row in place of the raw pixel type.
struct PVRHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t dataLength = 0;
    uint32_t row = kNoRow;
    bool hasAlpha = false;
};

// The header's fields when this context can take such a texture; the reason otherwise. The
// data length is held to what the stated size can use, so the size limits the whole file.
std::optional<PVRHeader> readHeader(const unsigned char* data, const LMTextureSupport& support, std::string& why)
{
    // Tested first, since the other fields mean nothing without the tag.
    if (std::memcmp(data + kTagOffset, "PVR!", 4) != 0) {
        why = "not a PVR file";
        return std::nullopt;
    }
    // The pixel type is the flags field's low byte; any nonzero alpha mask counts as alpha.
    PVRHeader header{
        .width = readLittleEndian32(data + kWidthOffset),
        .height = readLittleEndian32(data + kHeightOffset),
        .dataLength = readLittleEndian32(data + kDataLengthOffset),
        .row = findRow(readLittleEndian32(data + kFlagsOffset) & 0xFF),
        .hasAlpha = readLittleEndian32(data + kAlphaMaskOffset) != 0,
    };
    // A negative maxTextureSize becomes 0, so every size is then refused.
    const auto maxSize = static_cast<uint32_t>(std::max(support.maxTextureSize, 0));
    // Checks run in order and the first failure gives the reason. For example, a 256x256 PVRTC4
    // file may state at most 44000 bytes: 43648 for the levels down to 16x16, plus eleven 32-byte
    // levels.
    if (header.width == 0 || header.height == 0 || header.width > maxSize || header.height > maxSize)
        why = lmFormat("its size %ux%u is not within the largest texture, %ux%u", header.width, header.height, maxSize,
                       maxSize);
    else if (!support.supportsNPOT && !(isPowerOfTwo(header.width) && isPowerOfTwo(header.height)))
        why = lmFormat("its size %ux%u is not a power of two", header.width, header.height);
    else if (header.row == kNoRow)
        why = lmFormat("its pixel type 0x%X is unknown", readLittleEndian32(data + kFlagsOffset) & 0xFF);
    else if (kPixelTypeTable[header.row].pixelType == kPixelTypeBGRA8888 && !support.supportsBGRA8888)
        why = "this context takes no BGRA8888 textures";
    else if (header.dataLength == 0)
        why = "its header states no pixel data";
    else if (header.dataLength > allLevelsSize(kPixelTypeTable[header.row], header.width, header.height))
        why = lmFormat("its header states %u bytes of pixels, which its size cannot hold", header.dataLength);
    else
        return header;
    return std::nullopt;
}

// Lets each caller refuse in one statement; the reason is written only when the caller asked for
// it.
bool refuse(std::string* reason, std::string why)
{
    if (reason)
        *reason = std::move(why);
    return false;
}

// Casts through unsigned char so that bytes above 127 are valid input to std::tolower.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The file's content, inflated when its name says so: no further than its header states, the
// rest ignored as a plain file's is, so a bomb stops there. -1 with the reason.
int64_t loadPVRFile(const std::string& path, const LMTextureSupport& support, unsigned char** data, std::string& why)
{
    // Given the first kHeaderLength inflated bytes, this answers the total to inflate: the header
    // plus its stated data. It answers 0, with readHeader's reason in refusal, when the header is
    // refused.
    const auto lengthFromHeader = [&](const unsigned char* start, std::string& refusal) {
        const std::optional<PVRHeader> header = readHeader(start, support, refusal);
        return header ? LMTexturePVR::kHeaderLength + header->dataLength : 0;
    };
    const LMInflatedLengthFromStart lengthFromStart{LMTexturePVR::kHeaderLength, lengthFromHeader};
    // Suffixes are tested on the lowercased name, so ".PVR.GZ" matches; a ".pvr.lmz" name ends in
    // ".lmz" and takes the first branch.
    std::string lower = lowercase(path);
    if (lower.ends_with(".lmz"))
        return lmInflateLMZFile(path.c_str(), data, &why, lengthFromStart);
    if (lower.ends_with(".gz"))
        return lmInflateGZipFile(path.c_str(), data, &why, lengthFromStart);
    // A plain file is read whole up to kLMMaxResourceFileLength; its header is checked afterwards
    // in unpackPVRData.
    return lmLoadFileIntoMemory(path.c_str(), data, kLMMaxResourceFileLength, &why);
}

// Answers -1 for a non-hex character, which makes pathOfFileURL copy the '%' literally.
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
    // The scheme is compared without regard to case.
    if (!lowercase(url.substr(0, kScheme.size())).starts_with(kScheme))
        return "";
    std::string rest = url.substr(kScheme.size());
    if (rest.starts_with("localhost/"))
        rest.erase(0, std::strlen("localhost"));
    if (!rest.starts_with('/'))
        return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Needs two hex digits after the '%', so "%20" becomes a space, while "%zz" or a trailing
        // "%4" is copied as it stands.
        bool escaped = rest[i] == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 && hexDigit(rest[i + 2]) >= 0;
        if (!escaped) {
            path += rest[i];
            continue;
        }
        // Decoded bytes are not rescanned, so "%2541" gives "%41".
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
    // Read once so that inflating and unpacking check against the same limits.
    const LMTextureSupport support = lmCurrentTextureSupport();
    std::string why;
    unsigned char* data = nullptr;
    const int64_t length = loadPVRFile(path, support, &data, why);
    const bool created =
        length >= 0 && unpackPVRData(data, static_cast<size_t>(length), support, &why) && createGLTexture(support, &why);
    // Freed whether or not the upload succeeded; GL has already copied the pixels of any level it
    // took.
    std::free(data);
    // The levels pointed into the file data, which is gone now.
    for (Mipmap& mipmap : mipmaps_)
        mipmap.address = nullptr;
    if (!created)
        LUMARALOG("TexturePVR: cannot load %s: %s", lmLoggablePath(path).c_str(), why.c_str());
    return created;
}

// A URL that is not a "file:" URL answers false without logging.
bool LMTexturePVR::initWithContentsOfURL(const std::string& url)
{
    std::string path = pathOfFileURL(url);
    return !path.empty() && initWithContentsOfFile(path);
}

LMTexturePVR::~LMTexturePVR()
{
    // A name handed over with setRetainName(true) is left for its new owner.
    if (name_ && !retainName_)
        glDeleteTextures(1, &name_);
}

bool LMTexturePVR::unpackPVRData(const unsigned char* data, size_t length, const LMTextureSupport& support,
                                 std::string* reason)
{
    // Reset first so that a refused file leaves no levels from an earlier call, which also makes a
    // later createGLTexture refuse.
    numberOfMipmaps_ = 0;
    if (!data || length < kHeaderLength)
        return refuse(reason, "shorter than a PVR header");
    std::string why;
    const std::optional<PVRHeader> header = readHeader(data, support, why);
    if (!header)
        return refuse(reason, why);
    // readHeader bounded the stated length by the size; this bounds it by the bytes actually
    // present. length is at least kHeaderLength here, so the subtraction cannot wrap.
    if (header->dataLength > length - kHeaderLength)
        return refuse(reason, lmFormat("its header states %u bytes of pixels, it holds %zu", header->dataLength,
                                       length - kHeaderLength));
    const PixelTypeRow& type = kPixelTypeTable[header->row];
    tableFormatIndex_ = header->row;
    width_ = header->width;
    height_ = header->height;
    hasAlpha_ = header->hasAlpha;
    format_ = type.pixelFormat;

    uint64_t w = width_, h = height_;
    // Each level must fit in what is left. A 4x4 RGB565 file stating 42 bytes splits into 32
    // (4x4), 8 (2x2) and 2 (1x1). One stating 41 bytes has 1 byte left after two levels, is
    // refused here, yet passes readHeader's bound of 68.
    for (uint64_t offset = 0; offset < header->dataLength;) {
        uint64_t size = levelSize(type, w, h, header->dataLength - offset);
        if (size == 0 || !addMipmap(data + kHeaderLength + offset, size))
            return refuse(reason, "its pixel data does not split into whole mipmap levels");
        offset += size;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return true;
}

// The len always fits in uint32_t, because levelSize never returns more than the stated data
// length.
bool LMTexturePVR::addMipmap(const unsigned char* address, uint64_t len)
{
    if (numberOfMipmaps_ == kMaxMipmaps)
        return false;
    mipmaps_[numberOfMipmaps_++] = {address, static_cast<uint32_t>(len)};
    return true;
}

bool LMTexturePVR::createGLTexture(const LMTextureSupport& support, std::string* reason)
{
    // No levels means unpackPVRData was never run or refused the data.
    if (numberOfMipmaps_ == 0)
        return refuse(reason, "it holds no mipmap level");
    const PixelTypeRow& type = kPixelTypeTable[tableFormatIndex_];
    if (type.compressed && !support.supportsPVRTC)
        return refuse(reason, "this context takes no PVRTC textures");
    // Deletes the name from an earlier upload before generating a new one.
    if (name_)
        glDeleteTextures(1, &name_);
    // Level rows are tightly packed (a 1x1 RGB565 level is 2 bytes), so the default 4-byte row
    // alignment would misread them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    lmCheckGLError("-[LMTexturePVR createGLTexture]");

    // Halved as in unpackPVRData, so each level's dimensions match the byte count it was cut with.
    GLsizei w = static_cast<GLsizei>(width_), h = static_cast<GLsizei>(height_);
    for (int level = 0; level < numberOfMipmaps_; ++level) {
        const Mipmap& mipmap = mipmaps_[level];
        if (type.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, type.internalFormat, w, h, 0,
                                   static_cast<GLsizei>(mipmap.len), mipmap.address);
        else
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(type.internalFormat), w, h, 0, type.format,
                         type.type, mipmap.address);
        // On a failed level the name stays in name_, and the destructor deletes it unless it is
        // retained.
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
            return refuse(reason, lmFormat("OpenGL error 0x%04X uploading level %d", error, level));
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return true;
}
