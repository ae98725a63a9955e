/*
 * Builds GL textures from raw pixels, decoded images, rendered text and PVRTC data or files, and
 * draws them as single quads. Image and text paths render into a buffer padded to power-of-two
 * sides, convert it to the upload format and hand it to initWithData, which creates the GL name,
 * uploads, and records the pixel size, content size and the maxS_/maxT_ share of the texture the
 * content covers. The PVRTC paths fill the same fields themselves. Two process-wide atomics, the
 * default alpha format and the PVR premultiplied flag, are read when a texture is initialised, so
 * setting them affects only textures created afterwards.
 */
#include "textures/LMTexture2D.h"

#include "files/lmContentScale.h"
#include "gl/GLES.h"
#include "image/BitmapContext.h"
#include "nodes/lmClassName.h"
#include "text/Font.h"
#include "text/StringDrawing.h"
#include "textures/LMTexturePVR.h"
#include "textures/LMTextureSupport.h"
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Read by imagePixelFormat for every image with alpha or at least 8 bits per component; atomic so
// any thread may change it between loads.
std::atomic<lmPixelFormat> defaultAlphaFormat{kLMPixelFormatRGBA8888};
// Copied into hasPremultipliedAlpha_ by both PVRTC init paths at the moment they run.
std::atomic<bool> pvrPremultiplied{false};

// The format doubles as the internal format in initWithData, so the GL texture keeps the layout of
// the supplied pixels.
struct UploadFormat {
    GLenum format;
    GLenum type;
};

// What glTexImage2D takes for each format it can upload; null for the rest.
const UploadFormat* uploadFormat(lmPixelFormat format)
{
    static constexpr UploadFormat kRGBA8888{GL_RGBA, GL_UNSIGNED_BYTE};
    static constexpr UploadFormat kRGB565{GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    static constexpr UploadFormat kA8{GL_ALPHA, GL_UNSIGNED_BYTE};
    static constexpr UploadFormat kAI88{GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    static constexpr UploadFormat kRGBA4444{GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    static constexpr UploadFormat kRGB5A1{GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    switch (format) {
    case kLMPixelFormatRGBA8888: return &kRGBA8888;
    case kLMPixelFormatRGB565: return &kRGB565;
    case kLMPixelFormatA8: return &kA8;
    case kLMPixelFormatAI88: return &kAI88;
    case kLMPixelFormatRGBA4444: return &kRGBA4444;
    case kLMPixelFormatRGB5A1: return &kRGB5A1;
    // I8 and the PVRTC formats land here; they cannot go through glTexImage2D.
    default: return nullptr;
    }
}

// lmNextPowerOfTwo(0) is 0, so 0 also passes; callers reject zero sides through fitsTexture.
bool isPowerOfTwo(uint64_t n)
{
    return lmNextPowerOfTwo(n) == n;
}

bool fitsTexture(uint64_t width, uint64_t height)
{
    // A negative reported maximum becomes 0, which rejects every size.
    auto maxSize = static_cast<uint64_t>(std::max(lmCurrentTextureSupport().maxTextureSize, 0));
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

bool isImageWithAlpha(const Image& image)
{
    ImageAlphaInfo info = image.alphaInfo();
    // Relies on the alpha-info enumeration placing all alpha-carrying values between these two.
    return info >= kImageAlphaPremultipliedLast && info <= kImageAlphaFirst;
}

lmPixelFormat imagePixelFormat(const Image& image, bool hasAlpha)
{
    // No colour model means an alpha-only mask, uploaded as one byte a pixel.
    if (image.colorModel() == ColorModel::None)
        return kLMPixelFormatA8;
    if (image.bitsPerComponent() >= 8 || hasAlpha)
        return LMTexture2D::defaultAlphaPixelFormat();
    // Only an opaque image with fewer than 8 bits per component, such as a 5-bit one, drops to
    // 16-bit colour.
    return kLMPixelFormatRGB565;
}

bool isFourByteFormat(lmPixelFormat format)
{
    // RGB565 and the two 16-bit alpha formats count as four-byte because they are drawn as
    // RGBA8888 first and packed afterwards.
    return format == kLMPixelFormatRGBA8888 || format == kLMPixelFormatRGBA4444 || format == kLMPixelFormatRGB5A1
        || format == kLMPixelFormatRGB565;
}

// Decoded pictures hold 8-bit R, G, B and premultiplied alpha (or 255) already, and opaque
// 3-byte pictures (the effects' results) need only their alpha: what drawing them onto a
// cleared buffer would give, bar the alpha of a buffer without one.
bool storedAsDrawn(const Image& image)
{
    // Only 8-bit RGB pictures are copied directly; every other layout goes through a bitmap
    // context.
    if (image.colorModel() != ColorModel::RGB || image.bitsPerComponent() != 8)
        return false;
    return image.bitsPerPixel() == 24
        || (image.bitsPerPixel() == 32
            && (image.alphaInfo() == kImageAlphaPremultipliedLast || image.alphaInfo() == kImageAlphaNoneSkipLast));
}

// Copies the image's rows into the top rows of a buffer of `bytesPerRow` × `height` and clears
// the padding to the right and below.
void copyRows(const Image& image, bool keepAlpha, uint8_t* buffer, uint64_t bytesPerRow, uint64_t height)
{
    // Example: a 3 × 2 image in a 4 × 2 buffer has rowBytes 12 and bytesPerRow 16, so 4 bytes per
    // row are cleared and no rows below.
    const auto rows = static_cast<uint64_t>(image.pixelHeight());
    const uint64_t rowBytes = static_cast<uint64_t>(image.pixelWidth()) * 4;
    for (uint64_t y = 0; y < rows; ++y) {
        uint8_t* row = buffer + y * bytesPerRow;
        // A 24-bit row has no fourth byte to memcpy, so it is expanded pixel by pixel.
        if (image.bitsPerPixel() == 24)
            image.copyRowRGBA(static_cast<int>(y), row); // opaque R, G, B: alpha 255
        else
            std::memcpy(row, image.bytes() + y * image.bytesPerRow(), rowBytes);
        // Without premultiplied alpha the buffer stands for the skip-last layout, so every fourth
        // byte is forced to 255, overwriting any alpha the image carried.
        for (uint64_t alpha = 3; !keepAlpha && alpha < rowBytes; alpha += 4)
            row[alpha] = 255;
        std::memset(row + rowBytes, 0, bytesPerRow - rowBytes);
    }
    // malloc leaves the buffer undefined, so the rows below the image are zeroed here.
    std::memset(buffer + rows * bytesPerRow, 0, (height - rows) * bytesPerRow);
}

// Draws the image into the top rows of a W x H buffer laid out for the format (4 bytes a pixel
// R, G, B, A, or 1 alpha byte). Null when the buffer or its context cannot be had.
uint8_t* drawImage(const Image& image, lmPixelFormat format, bool premultiplied, uint64_t width, uint64_t height)
{
    bool fourBytes = isFourByteFormat(format);
    LMAssert(fourBytes || format == kLMPixelFormatA8, "Invalid pixel format");
    // A8 takes one byte a pixel, the four-byte formats four.
    uint64_t bytesPerRow = width * (fourBytes ? 4 : 1);
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytesPerRow * height));
    if (!buffer)
        return nullptr;
    if (fourBytes && storedAsDrawn(image)) {
        copyRows(image, premultiplied, buffer, bytesPerRow, height);
        return buffer;
    }
    // The fallback for every other layout, and for A8: the context draws into the same buffer.
    LMRef<BitmapContext> context = fourBytes
        ? BitmapContext::create(buffer, static_cast<int>(width), static_cast<int>(height), 8, bytesPerRow,
                                ColorModel::RGB, premultiplied ? kImageAlphaPremultipliedLast : kImageAlphaNoneSkipLast)
        : BitmapContext::create(buffer, static_cast<int>(width), static_cast<int>(height), 8, bytesPerRow,
                                ColorModel::None, kImageAlphaOnly);
    if (!context) {
        std::free(buffer);
        return nullptr;
    }
    // Clears the whole buffer first so the padding is transparent rather than left over heap
    // contents.
    context->clearRect(RectMake(0, 0, static_cast<double>(width), static_cast<double>(height)));
    // Offsets by the padding height, e.g. 128 - 100 = 28 for a 100-pixel-high image, so the
    // picture sits against the top rows like the copy path's.
    context->translateCTM(0, static_cast<double>(height) - image.pixelHeight());
    context->drawImage(RectMake(0, 0, image.pixelWidth(), image.pixelHeight()), image);
    return buffer;
}

// Packs 4-byte pixels into a new buffer of 16-bit ones and frees the 4-byte buffer. Null (the
// source freed too) when the new buffer cannot be had.
void* packInto16Bits(uint8_t* rgba, lmPixelFormat format, uint64_t pixelCount)
{
    // The 4-byte source is freed on both outcomes, so callers must not free it again.
    auto* packed = static_cast<uint16_t*>(std::malloc(pixelCount * sizeof(uint16_t)));
    if (packed)
        lmConvertRGBA8888Pixels(format, rgba, packed, pixelCount);
    std::free(rgba);
    return packed;
}

} // namespace

uint64_t lmNextPowerOfTwo(uint64_t n)
{
    // Subtracting one first keeps exact powers unchanged: 64 gives 63, smeared stays 63, plus one
    // is 64. For 100: 99 smears to 127, giving 128. For 0 the subtraction wraps to all ones and
    // the result wraps back to 0.
    uint64_t x = n - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    x |= x >> 32;
    return x + 1;
}

size_t lmPVRTCImageSize(int bpp, int length)
{
    // A negative bpp or length counts as 0, which yields the 32-byte floor.
    auto side = static_cast<size_t>(std::max(length, 0));
    // Example: 4 bpp at 512 × 512 is 4 × 262144 / 8 = 131072 bytes; 2 bpp at 8 × 8 gives 16,
    // raised to the 32-byte minimum.
    return std::max<size_t>(static_cast<size_t>(std::max(bpp, 0)) * side * side / 8, 32);
}

LMRef<LMTexture2D> LMTexture2D::textureWithData(const void* data, lmPixelFormat pixelFormat, uint64_t pixelsWide,
                                                uint64_t pixelsHigh, Size contentSize)
{
    return lmInit(new LMTexture2D, [&](LMTexture2D& t) {
        return t.initWithData(data, pixelFormat, pixelsWide, pixelsHigh, contentSize);
    });
}

LMRef<LMTexture2D> LMTexture2D::textureWithImage(const Image* image)
{
    return lmInit(new LMTexture2D, [&](LMTexture2D& t) { return t.initWithImage(image); });
}

LMRef<LMTexture2D> LMTexture2D::textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                  int64_t lineBreakMode, const Font* font)
{
    return lmInit(new LMTexture2D, [&](LMTexture2D& t) {
        return t.initWithString(text, dimensions, alignment, lineBreakMode, font);
    });
}

LMRef<LMTexture2D> LMTexture2D::textureWithString(const std::string& text, const std::string& fontName,
                                                  double fontSize)
{
    // An unknown font name gives a null texture; otherwise the text's own measured size becomes
    // the dimensions, centred with word wrapping.
    LMRef<Font> font = Font::fontWithName(fontName, fontSize);
    if (!font)
        return nullptr;
    Size dimensions = stringSizeWithFont(text, *font);
    return textureWithString(text, dimensions, kTextAlignmentCenter, kLineBreakByWordWrapping, font.get());
}

LMRef<LMTexture2D> LMTexture2D::textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                  const std::string& fontName, double fontSize)
{
    // Defaults the line-break mode to word wrapping.
    return textureWithString(text, dimensions, alignment, kLineBreakByWordWrapping, fontName, fontSize);
}

LMRef<LMTexture2D> LMTexture2D::textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                  int64_t lineBreakMode, const std::string& fontName,
                                                  double fontSize)
{
    LMRef<Font> font = Font::fontWithName(fontName, fontSize);
    if (!font)
        return nullptr;
    return textureWithString(text, dimensions, alignment, lineBreakMode, font.get());
}

LMRef<LMTexture2D> LMTexture2D::textureWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha,
                                                     int length, lmPixelFormat pixelFormat, size_t dataLength)
{
    return lmInit(new LMTexture2D, [&](LMTexture2D& t) {
        return t.initWithPVRTCData(data, level, bpp, hasAlpha, length, pixelFormat, dataLength);
    });
}

LMRef<LMTexture2D> LMTexture2D::textureWithPVRFile(const std::string& path)
{
    return lmInit(new LMTexture2D, [&](LMTexture2D& t) { return t.initWithPVRFile(path); });
}

LMTexture2D::~LMTexture2D()
{
    // name_ stays 0 when no texture was created, so a failed init deletes nothing; a name taken
    // over from a PVR reader is deleted here.
    if (name_)
        glDeleteTextures(1, &name_);
}

void LMTexture2D::generateName()
{
    // Leaves the new texture bound; the glTexImage2D and glCompressedTexImage2D calls that follow
    // act on the bound texture.
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
}

bool LMTexture2D::initWithData(const void* data, lmPixelFormat pixelFormat, uint64_t pixelsWide, uint64_t pixelsHigh,
                               Size contentSize)
{
    const UploadFormat* upload = uploadFormat(pixelFormat);
    LMAssert(upload, "%s", "");
    // Rejects a zero or oversized side before any GL name is created, so a failure leaves nothing
    // to delete.
    if (!fitsTexture(pixelsWide, pixelsHigh))
        return false;
    // Rows are read tightly packed: an A8 row of 3 pixels is 3 bytes, not padded to 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    generateName();
    setAntiAliasTexParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload->format), static_cast<GLsizei>(pixelsWide),
                 static_cast<GLsizei>(pixelsHigh), 0, upload->format, upload->type, data);
    size_ = contentSize;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    format_ = pixelFormat;
    // The fraction of the texture the content covers, e.g. 100 wide content in a 128 wide texture
    // gives 0.78125.
    maxS_ = static_cast<float>(contentSize.width / static_cast<double>(pixelsWide));
    maxT_ = static_cast<float>(contentSize.height / static_cast<double>(pixelsHigh));
    // initWithImage overwrites this after the call.
    hasPremultipliedAlpha_ = false;
    return true;
}

bool LMTexture2D::takesImageOfSize(uint64_t pixelsWide, uint64_t pixelsHigh)
{
    // Checks the padded sides: a 1025-pixel-wide image needs 2048 to fit the maximum.
    return fitsTexture(lmNextPowerOfTwo(pixelsWide), lmNextPowerOfTwo(pixelsHigh));
}

bool LMTexture2D::initWithImage(const Image* image)
{
    if (!image)
        return false;
    // Negative sides become 0, which takesImageOfSize then rejects.
    const auto imageWidth = static_cast<uint64_t>(std::max(image->pixelWidth(), 0));
    const auto imageHeight = static_cast<uint64_t>(std::max(image->pixelHeight(), 0));
    if (!takesImageOfSize(imageWidth, imageHeight))
        return false;
    uint64_t width = lmNextPowerOfTwo(imageWidth);
    uint64_t height = lmNextPowerOfTwo(imageHeight);
    bool hasAlpha = isImageWithAlpha(*image);
    lmPixelFormat format = imagePixelFormat(*image, hasAlpha);
    // Only the formats that keep an alpha channel in four or two bytes carry premultiplied alpha;
    // 565 drops alpha and A8 holds nothing else.
    bool premultiplied = hasAlpha && format != kLMPixelFormatRGB565 && format != kLMPixelFormatA8;
    void* pixels = drawImage(*image, format, premultiplied, width, height);
    // RGBA8888 and A8 upload as drawn; the three 16-bit formats are packed from the RGBA8888
    // buffer.
    if (pixels && format != kLMPixelFormatRGBA8888 && format != kLMPixelFormatA8)
        pixels = packInto16Bits(static_cast<uint8_t*>(pixels), format, width * height);
    if (!pixels)
        return false;
    // The content size is the image's own pixel size, not the padded one, so maxS_ and maxT_ mark
    // the unpadded part.
    bool created = initWithData(pixels, format, width, height, SizeMake(image->pixelWidth(), image->pixelHeight()));
    // Set after initWithData, which resets the flag to false.
    hasPremultipliedAlpha_ = premultiplied;
    // glTexImage2D has copied the pixels into GL, so the buffer can be freed whether or not
    // creation succeeded.
    releaseData(pixels);
    return created;
}

bool LMTexture2D::initWithString(const std::string& text, Size dimensions, int64_t alignment, int64_t lineBreakMode,
                                 const Font* font)
{
    LMAssert(font, "Invalid font");
    // NaN sides fail here as well, since every comparison with NaN is false.
    if (!(dimensions.width >= 1 && dimensions.height >= 1 && dimensions.width <= INT_MAX
          && dimensions.height <= INT_MAX))
        return false;
    // Fractions are truncated before padding: 100.7 becomes 100, then 128.
    uint64_t width = lmNextPowerOfTwo(static_cast<uint64_t>(dimensions.width));
    uint64_t height = lmNextPowerOfTwo(static_cast<uint64_t>(dimensions.height));
    if (!fitsTexture(width, height))
        return false;
    // calloc leaves every pixel at 0, so what the text does not cover uploads as zero alpha.
    auto* buffer = static_cast<uint8_t*>(std::calloc(width * height, 1));
    if (!buffer)
        return false;
    // One grey byte a pixel, width bytes a row, matching the A8 layout the buffer is uploaded as:
    // grey coverage becomes alpha.
    LMRef<BitmapContext> context = BitmapContext::create(buffer, static_cast<int>(width), static_cast<int>(height), 8,
                                                         width, ColorModel::Grey, kImageAlphaNone);
    if (!context) {
        std::free(buffer);
        return false;
    }
    // Full-white fill, so each glyph pixel's grey level equals its coverage.
    context->setGrayFillColor(1, 1);
    // Top row first: y runs downward from the buffer's first row.
    context->translateCTM(0, static_cast<double>(height));
    context->scaleCTM(1, -1);
    drawStringInRect(*context, text, RectMake(0, 0, dimensions.width, dimensions.height), *font,
                     static_cast<LineBreakMode>(lineBreakMode), static_cast<TextAlignment>(alignment));
    // The requested dimensions, not the padded sides, become the content size.
    bool created = initWithData(buffer, kLMPixelFormatA8, width, height, dimensions);
    // Drops the context before the buffer it draws into is freed.
    context = nullptr;
    releaseData(buffer);
    return created;
}

bool LMTexture2D::initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length,
                                    lmPixelFormat pixelFormat, size_t dataLength)
{
    // Rejects the data outright when the device lacks PVRTC, the side is not positive or the mip
    // level is negative.
    if (!lmCurrentTextureSupport().supportsPVRTC || length <= 0 || level < 0)
        return false;
    size_t imageSize = lmPVRTCImageSize(bpp, length);
    // The data must hold at least the size computed for this bpp and side.
    if (!data || dataLength < imageSize)
        return false;
    generateName();
    setAntiAliasTexParameters();
    // Any bpp other than 4 selects the 2-bit formats.
    GLenum internalFormat = bpp == 4
        ? (hasAlpha ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG)
        : (hasAlpha ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
    glCompressedTexImage2D(GL_TEXTURE_2D, level, internalFormat, length, length, 0, static_cast<GLsizei>(imageSize),
                           data);
    // PVRTC images here are square and unpadded, so the content fills the texture and maxS_ and
    // maxT_ are 1.
    size_ = SizeMake(length, length);
    width_ = height_ = static_cast<uint64_t>(length);
    maxS_ = maxT_ = 1.0f;
    hasPremultipliedAlpha_ = pvrPremultiplied;
    format_ = pixelFormat;
    return true;
}

bool LMTexture2D::initWithPVRFile(const std::string& path)
{
    LMRef<LMTexturePVR> pvr = LMTexturePVR::pvrTextureWithContentsOfFile(path);
    if (!pvr)
        return false;
    // The GL texture becomes ours: the reader must not delete it.
    pvr->setRetainName(true);
    // The reader supplies the already uploaded texture, its sides and its format; nothing is
    // uploaded here.
    name_ = pvr->name();
    width_ = pvr->width();
    height_ = pvr->height();
    format_ = pvr->format();
    size_ = SizeMake(static_cast<double>(width_), static_cast<double>(height_));
    maxS_ = maxT_ = 1.0f;
    hasPremultipliedAlpha_ = pvrPremultiplied;
    // Binds name_ itself, so it works on the taken-over texture without generateName.
    setAntiAliasTexParameters();
    return true;
}

void LMTexture2D::setDefaultAlphaPixelFormat(lmPixelFormat format)
{
    defaultAlphaFormat = format;
}

lmPixelFormat LMTexture2D::defaultAlphaPixelFormat()
{
    return defaultAlphaFormat;
}

void LMTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    pvrPremultiplied = haveAlphaPremultiplied;
}

Size LMTexture2D::contentSize() const
{
    // size_ is kept in pixels; with a factor of 2, 200 pixels report as 100 points.
    return SizeMake(size_.width / lmContentScaleFactor, size_.height / lmContentScaleFactor);
}

unsigned LMTexture2D::bitsPerPixelForFormat() const
{
    switch (format_) {
    case kLMPixelFormatRGBA8888: return 32;
    case kLMPixelFormatRGB565: return 16;
    case kLMPixelFormatA8: return 8;
    case kLMPixelFormatI8: return 8;
    case kLMPixelFormatAI88: return 16;
    case kLMPixelFormatRGBA4444: return 16;
    case kLMPixelFormatRGB5A1: return 16;
    // The compressed formats take 4 or 2 bits a pixel.
    case kLMPixelFormatPVRTC4: return 4;
    case kLMPixelFormatPVRTC2: return 2;
    }
    LMAssert(false, "bitsPerPixelForFormat: %ld, unrecognised pixel format", static_cast<long>(format_));
}

void LMTexture2D::releaseData(void* data)
{
    std::free(data);
}

void* LMTexture2D::keepData(void* data, unsigned /*length*/)
{
    // Hands the same pointer back; nothing is copied and the length is not used.
    return data;
}

void LMTexture2D::setTexParameters(const lmTexParams* texParams)
{
    // Non-power-of-two textures are limited to clamped wrapping, hence the assertion on any other
    // wrap mode.
    bool powerOfTwo = isPowerOfTwo(width_) && isPowerOfTwo(height_);
    LMAssert(powerOfTwo || (texParams->wrapS == GL_CLAMP_TO_EDGE && texParams->wrapT == GL_CLAMP_TO_EDGE),
             "GL_CLAMP_TO_EDGE should be used in NPOT textures");
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams->wrapT));
}

void LMTexture2D::setAliasTexParameters()
{
    // Nearest filtering, for pixel-exact drawing; the anti-alias variant below uses linear
    // filtering.
    lmTexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

void LMTexture2D::setAntiAliasTexParameters()
{
    lmTexParams params{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

void LMTexture2D::generateMipmap()
{
    // Mipmap generation is limited to power-of-two sides.
    LMAssert(isPowerOfTwo(width_) && isPowerOfTwo(height_), "Mimpap texture only works in POT textures");
    glBindTexture(GL_TEXTURE_2D, name_);
    glGenerateMipmapOES(GL_TEXTURE_2D);
}

void LMTexture2D::drawAtPoint(Point point) const
{
    // The content's pixel size: a 128-wide texture with maxS_ 0.78125 draws 100 wide.
    GLfloat width = static_cast<GLfloat>(width_) * maxS_;
    GLfloat height = static_cast<GLfloat>(height_) * maxT_;
    auto x = static_cast<GLfloat>(point.x), y = static_cast<GLfloat>(point.y);
    // Corners in strip order: bottom-left, bottom-right, top-left, top-right, each with z 0.
    const GLfloat vertices[] = {x, y, 0, width + x, y, 0, x, height + y, 0, width + x, height + y, 0};
    drawQuad(vertices, 3);
}

void LMTexture2D::drawInRect(Rect rect) const
{
    auto x = static_cast<GLfloat>(rect.origin.x), y = static_cast<GLfloat>(rect.origin.y);
    auto width = static_cast<GLfloat>(rect.size.width), height = static_cast<GLfloat>(rect.size.height);
    // The same corner order as drawAtPoint, with two components a vertex.
    const GLfloat vertices[] = {x, y, width + x, y, x, height + y, width + x, height + y};
    drawQuad(vertices, 2);
}

void LMTexture2D::drawQuad(const GLfloat* vertices, GLint components) const
{
    // Gives the bottom vertices t = maxT_ and the top vertices t = 0, so the texture's first row
    // is drawn at the top edge.
    const GLfloat coordinates[] = {0, maxT_, maxS_, maxT_, 0, 0, maxS_, 0};
    glBindTexture(GL_TEXTURE_2D, name_);
    // Both pointers refer to stack arrays; glDrawArrays reads them before this returns.
    glVertexPointer(components, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string LMTexture2D::description() const
{
    // Shows the class name, address, GL name, padded pixel sides and the covered texture fraction.
    return lmFormat("<%s = %08" PRIXPTR " | Name = %u | Dimensions = %" PRIu64 "x%" PRIu64
                    " | Coordinates = (%.2f, %.2f)>",
                    lmClassName(*this).c_str(), reinterpret_cast<uintptr_t>(this), name_, width_, height_,
                    static_cast<double>(maxS_), static_cast<double>(maxT_));
}
