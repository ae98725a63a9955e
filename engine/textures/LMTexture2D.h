#pragma once
// One OpenGL ES texture and how its pixels map onto it: the allocated size (a power of two for
// images and text), the part covered by content, the pixel format and whether the colours are
// premultiplied by alpha. Made from raw pixels, a platform image, a string or PVR data.
// Every call needs the engine's GL context current on the calling thread.

#include "LMObject.h"
#include "Geometry.h"
#include "gl/GLES.h"
#include "textures/lmPixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Font;
class Image;

// The smallest power of two at least n; 0 for 0 (and for n above 2^63).
uint64_t lmNextPowerOfTwo(uint64_t n);

// Bytes of a square PVRTC level of `length` pixels a side: bpp x length x length / 8, at least 32.
size_t lmPVRTCImageSize(int bpp, int length);

// Filters and wrap modes, in the order setTexParameters applies them.
struct lmTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

class LMTexture2D : public LMObject {
public:
    // Uploads `data` (w x h pixels of the format, rows tightly packed; the caller keeps it).
    // Null for a zero size or one GL cannot take; formats it cannot upload (I8, PVRTC, unknown
    // numbers) fail an assertion with an empty text.
    static LMRef<LMTexture2D> textureWithData(const void* data, lmPixelFormat pixelFormat, uint64_t pixelsWide,
                                              uint64_t pixelsHigh, Size contentSize);
    // The image drawn into the top-left corner of a power-of-two texture. Null for no image or
    // a texture beyond the context's maximum size.
    static LMRef<LMTexture2D> textureWithImage(const Image* image);
    // Text textures are A8, the string drawn white into `dimensions` (top row first); the
    // texture is the power-of-two size around them. Null when the font is unknown or the
    // dimensions are negative, zero or too large; a null font fails "Invalid font".
    static LMRef<LMTexture2D> textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                int64_t lineBreakMode, const Font* font);
    // Measured with the font, centred, word-wrapped.
    static LMRef<LMTexture2D> textureWithString(const std::string& text, const std::string& fontName,
                                                double fontSize);
    static LMRef<LMTexture2D> textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                const std::string& fontName, double fontSize);
    static LMRef<LMTexture2D> textureWithString(const std::string& text, Size dimensions, int64_t alignment,
                                                int64_t lineBreakMode, const std::string& fontName,
                                                double fontSize);
    // A square PVRTC level of `length` pixels a side; `dataLength` is how many bytes `data`
    // holds. Null without PVRTC support or when the data is shorter than the level.
    static LMRef<LMTexture2D> textureWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha,
                                                   int length, lmPixelFormat pixelFormat, size_t dataLength);
    // Through the PVR reader; null when it fails.
    static LMRef<LMTexture2D> textureWithPVRFile(const std::string& path);
    // Whether textureWithImage takes a picture of this size: its sides, rounded up to powers of
    // two, within the context's maximum.
    static bool takesImageOfSize(uint64_t pixelsWide, uint64_t pixelsHigh);

    virtual bool initWithData(const void* data, lmPixelFormat pixelFormat, uint64_t pixelsWide, uint64_t pixelsHigh,
                              Size contentSize);
    virtual bool initWithImage(const Image* image);
    virtual bool initWithString(const std::string& text, Size dimensions, int64_t alignment, int64_t lineBreakMode,
                                const Font* font);
    virtual bool initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length,
                                   lmPixelFormat pixelFormat, size_t dataLength);
    virtual bool initWithPVRFile(const std::string& path);

    // The pixel format images with alpha (and all 8-bit colour images) are uploaded in.
    static void setDefaultAlphaPixelFormat(lmPixelFormat format);
    static lmPixelFormat defaultAlphaPixelFormat();
    // Whether the colours in PVR files are premultiplied; copied into each PVR texture.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    GLuint name() const { return name_; }
    lmPixelFormat pixelFormat() const { return format_; }
    uint64_t pixelsWide() const { return width_; }
    uint64_t pixelsHigh() const { return height_; }
    float maxS() const { return maxS_; }
    void setMaxS(float maxS) { maxS_ = maxS; }
    float maxT() const { return maxT_; }
    void setMaxT(float maxT) { maxT_ = maxT; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    Size contentSizeInPixels() const { return size_; }
    // In points: pixels divided by the content scale factor.
    Size contentSize() const;
    unsigned bitsPerPixelForFormat() const;

    // A malloc'd pixel buffer given to initWithData is freed here; keepData hands it back.
    void releaseData(void* data);
    void* keepData(void* data, unsigned length);

    void setTexParameters(const lmTexParams* texParams);
    // Nearest filtering: pixel-exact drawing.
    void setAliasTexParameters();
    // Linear filtering, the state of every new texture.
    void setAntiAliasTexParameters();
    void generateMipmap();

    // Immediate drawing of the whole content; the caller sets up the client states.
    void drawAtPoint(Point point) const;
    void drawInRect(Rect rect) const;

    std::string description() const override;

protected:
    LMTexture2D() = default;
    ~LMTexture2D() override;

private:
    void generateName();
    void drawQuad(const GLfloat* vertices, GLint components) const;

    GLuint name_ = 0;
    Size size_;
    uint64_t width_ = 0;
    uint64_t height_ = 0;
    lmPixelFormat format_ = kLMPixelFormatRGBA8888;
    float maxS_ = 0;
    float maxT_ = 0;
    bool hasPremultipliedAlpha_ = false;
};
