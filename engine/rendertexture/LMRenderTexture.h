#pragma once
// An off-screen canvas: a framebuffer object whose colour attachment is a texture, and a sprite
// (its child) that shows the texture in the scene. Between begin and end everything drawn goes
// into the texture; afterwards the content can be read back as an image, as encoded data or as
// a new sprite.
//
// The content sits in GL order (its first row is the picture's bottom row), so the sprite is
// flipped vertically and the snapshots turn the rows back to top-first.

#include "nodes/LMNode.h"
#include "textures/lmPixelFormat.h"

#include "gl/GLES.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Image;
class LMSprite;
class LMTexture2D;

// Encodings of saveBuffer and getUIImageAsDataFromBuffer; any other code behaves as JPEG.
enum lmImageFormat : int {
    kLMImageFormatJPEG = 0,  // quality 1.0
    kLMImageFormatPNG = 1,
    kLMImageFormatRawData = 2,  // width x height x 4 bytes, RGBA premultiplied, top row first, no header
};

class LMRenderTexture : public LMNode {
public:
    // Width and height in points; the content is (int)(points x content scale) pixels, in a
    // power-of-two texture. Null when the size is below one pixel or beyond the GL's maximum
    // texture size, or when the framebuffer cannot take the texture. Format A8 fails an assertion.
    static LMRef<LMRenderTexture> renderTextureWithWidth(double width, double height, lmPixelFormat format);
    static LMRef<LMRenderTexture> renderTextureWithWidth(double width, double height);

    virtual bool initWithWidth(double width, double height, lmPixelFormat format);
    bool initWithWidth(double width, double height);

    // The sprite showing the texture; the render texture's child.
    LMSprite* sprite() const { return sprite_.get(); }
    void setSprite(LMSprite* sprite);

    // --- Drawing into the texture -------------------------------------------------------------
    // Redirects drawing into the texture: pushes the current matrix, scales it so that a window
    // pixel lands on the same texture pixel, sets the viewport to the content and binds the
    // framebuffer object. Remembers the framebuffer and viewport found, so pairs may nest.
    void begin();
    // begin, then clears to the colour (each component clamped to 0..1); the clear colour of
    // the GL state is left as it was.
    void beginWithClear(float r, float g, float b, float a);
    // Back to the framebuffer and viewport begin found; pops the matrix.
    void end();
    // beginWithClear, then end.
    void clear(float r, float g, float b, float a);

    // --- Snapshots (RGBA8888 only: other formats fail an assertion) ----------------------------
    // The content, upright, premultiplied alpha. Null when its memory cannot be had.
    LMRef<Image> getUIImageFromBuffer();
    // Encoded content (see lmImageFormat); empty on failure.
    std::vector<uint8_t> getUIImageAsDataFromBuffer(int format);
    // A new sprite showing an opaque copy of the content; its texture is stored in the texture
    // cache under a random key "0" to "999", replacing what was stored there.
    LMRef<LMSprite> getUIImageFromBufferNew();
    // Writes the encoded content atomically into the user's documents folder under `fileName`,
    // which must be a plain file name (letters, digits, '.', '_', '-', ' '; not starting with
    // '.'). False, with a log line, for any other name or when the data cannot be written.
    [[nodiscard]] bool saveBuffer(const std::string& fileName, int format);
    [[nodiscard]] bool saveBuffer(const std::string& fileName);

    // The framebuffer object's name.
    GLuint fbo() const { return fbo_; }

protected:
    LMRenderTexture() = default;
    ~LMRenderTexture() override;

private:
    // The content rows as GL holds them (bottom row first), width x height x 4 bytes.
    std::optional<std::vector<uint8_t>> readPixels(int& width, int& height);
    // Same, with the rows turned to top-first.
    std::optional<std::vector<uint8_t>> readPixelsTopFirst(int& width, int& height);
    bool attachTexture();

    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
    GLint oldViewport_[4] = {};
    // Also held by the sprite; kept here so that a replaced sprite cannot leave it dangling.
    LMRef<LMTexture2D> texture_;
    LMRef<LMSprite> sprite_;
    lmPixelFormat pixelFormat_ = kLMPixelFormatRGBA8888;
};
