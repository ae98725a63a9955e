/*
 * Builds and uses an off-screen canvas. initWithWidth checks the pixel size against the GL's
 * maximum and fills a power-of-two texture with zeroed bytes. It attaches that texture to a new
 * framebuffer object, restores the framebuffer that was bound, and adds a vertically flipped
 * sprite of the texture as a child. begin saves the matrix, viewport and bound framebuffer and
 * redirects drawing to the texture; end puts them back, so every begin needs its end. Each
 * snapshot reads the content through its own begin and end, turns the rows top-first, and hands
 * them out as an Image, encoded bytes, a cached sprite or a file.
 */
#include "rendertexture/LMRenderTexture.h"

#include "director/LMDirector.h"
#include "files/lmContentScale.h"
#include "sprites/LMSprite.h"
#include "support/lmBlend.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"
#include "textures/LMTextureSupport.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/VisibleChanges.h"
#include "image/Image.h"

#include <cmath>
#include <new>
#include <random>
#include <string_view>

namespace {

constexpr size_t kMaxFileNameLength = 255;
constexpr double kJPEGQuality = 1.0;

// Names that stay inside the documents folder: no separators, no "." or "..", no hidden files.
bool isPlainFileName(const std::string& name)
{
    // A leading '.' rules out ".", ".." and hidden names at once; later dots pass, as in
    // "shot.v2.jpg".
    if (name.empty() || name.size() > kMaxFileNameLength || name.front() == '.')
        return false;
    // Only ASCII letters, digits, '.', '_', '-' and space pass, so '/' and '\' can never take the
    // name into another folder; bytes of non-ASCII characters fail every range.
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-' || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}

// One of "0" to "999".
std::string randomSnapshotKey()
{
    // One generator per thread, seeded once from std::random_device.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::to_string(generator() % 1000);
}

// Allocation of snapshot buffers may fail for large canvases: answer empty instead of throwing.
std::optional<std::vector<uint8_t>> allocatePixels(int width, int height)
{
    // The size is worked in size_t, where 4096 x 4096 x 4 is 67,108,864 bytes; the vector's bytes
    // start at zero.
    try {
        return std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

LMRef<Image> rgbaImage(int width, int height, std::vector<uint8_t> pixels, ImageAlphaInfo alphaInfo)
{
    // 8 bits per component, 32 per pixel, and rows of width x 4 bytes with no padding.
    return Image::imageWithPixels(width, height, 8, 32, static_cast<size_t>(width) * 4, ColorModel::RGB, alphaInfo,
                                  std::move(pixels));
}

} // namespace

LMRef<LMRenderTexture> LMRenderTexture::renderTextureWithWidth(double width, double height, lmPixelFormat format)
{
    return lmInit(new LMRenderTexture, [&](LMRenderTexture& r) { return r.initWithWidth(width, height, format); });
}

LMRef<LMRenderTexture> LMRenderTexture::renderTextureWithWidth(double width, double height)
{
    return renderTextureWithWidth(width, height, kLMPixelFormatRGBA8888);
}

bool LMRenderTexture::initWithWidth(double width, double height)
{
    return initWithWidth(width, height, kLMPixelFormatRGBA8888);
}

bool LMRenderTexture::initWithWidth(double width, double height, lmPixelFormat format)
{
    if (!LMNode::init())
        return false;
    LMAssert(format != kLMPixelFormatA8, "only RGB and RGBA formats are valid for a render texture");
    // Truncated: 100.6 points at content scale 2 give 201 pixels.
    const double pixelsWide = std::trunc(width * lmContentScaleFactor);
    const double pixelsHigh = std::trunc(height * lmContentScaleFactor);
    const double maxSize = lmCurrentTextureSupport().maxTextureSize;
    // Checked before anything is allocated: the texture could never be made.
    if (!(pixelsWide >= 1 && pixelsHigh >= 1 && pixelsWide <= maxSize && pixelsHigh <= maxSize)) {
        LUMARALOG("LMRenderTexture: no texture for %g x %g points", width, height);
        return false;
    }
    // The framebuffer bound now is put back once the new one has been set up, whether attaching
    // works or not.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    // 201 x 100 pixels get a 256 x 128 texture whose content size stays 201 x 100.
    const uint64_t textureWide = lmNextPowerOfTwo(static_cast<uint64_t>(pixelsWide));
    const uint64_t textureHigh = lmNextPowerOfTwo(static_cast<uint64_t>(pixelsHigh));
    // All-zero bytes, so the texture starts at zero in every channel.
    std::optional<std::vector<uint8_t>> zeros =
        allocatePixels(static_cast<int>(textureWide), static_cast<int>(textureHigh));
    if (!zeros)
        return false;
    pixelFormat_ = format;
    texture_ = LMTexture2D::textureWithData(zeros->data(), format, textureWide, textureHigh,
                                            SizeMake(pixelsWide, pixelsHigh));
    // Freed as soon as the texture has been made, rather than at the end of init.
    zeros.reset();
    if (!texture_) {
        LUMARALOG("LMRenderTexture: no texture of %.0f x %.0f pixels", pixelsWide, pixelsHigh);
        return false;
    }
    const bool attached = attachTexture();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    if (!attached)
        return false;
    texture_->setAliasTexParameters();
    sprite_ = LMSprite::spriteWithTexture(texture_.get());
    if (!sprite_)
        return false;
    sprite_->setScaleY(-1);
    addChild(sprite_.get());
    sprite_->setBlendFunc(kLMBlendFuncStraightAlpha);
    return true;
}

bool LMRenderTexture::attachTexture()
{
    // Leaves fbo_ bound for the caller to restore; fbo_ keeps its name even when the status check
    // fails, so the destructor deletes it.
    glGenFramebuffersOES(1, &fbo_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture_->name(), 0);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES)
        return true;
    lmLog("Render Texture: Could not attach texture to framebuffer");
    return false;
}

LMRenderTexture::~LMRenderTexture()
{
    // 0 means init never reached attachTexture.
    if (fbo_ != 0)
        glDeleteFramebuffersOES(1, &fbo_);
}

void LMRenderTexture::setSprite(LMSprite* sprite)
{
    // Only swaps the reference: the old sprite stays a child and the new one is not added.
    sprite_ = LMRef<LMSprite>(sprite);
}

// --- Drawing into the texture ----------------------------------------------------------------

void LMRenderTexture::begin()
{
    glPushMatrix();
    const Size texture = texture_->contentSizeInPixels();
    const Size display = LMDirector::sharedDirector()->displaySizeInPixels();
    // Display 1024 x 768 with content 256 x 192 gives both ratios 4 and an ortho box from -0.25 to
    // 0.25. That is a scale of 4, which makes up for the four-times-smaller viewport.
    const auto widthRatio = static_cast<float>(display.width / texture.width);
    const auto heightRatio = static_cast<float>(display.height / texture.height);
    glOrthof(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio, -1, 1);
    glGetIntegerv(GL_VIEWPORT, oldViewport_);
    glViewport(0, 0, static_cast<GLsizei>(texture.width), static_cast<GLsizei>(texture.height));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    // These client states and GL_TEXTURE_2D stay on after end.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void LMRenderTexture::beginWithClear(float r, float g, float b, float a)
{
    begin();
    GLfloat saved[4] = {};
    // Saved so the clear colour can be put back once the texture is cleared; the depth buffer is
    // cleared too.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(saved[0], saved[1], saved[2], saved[3]);
}

void LMRenderTexture::end()
{
    // What was drawn into the texture shows wherever its sprite is.
    VisibleChanges::note();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    glPopMatrix();
    glViewport(oldViewport_[0], oldViewport_[1], oldViewport_[2], oldViewport_[3]);
}

void LMRenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

// --- Snapshots -------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> LMRenderTexture::readPixels(int& width, int& height)
{
    LMAssert(pixelFormat_ == kLMPixelFormatRGBA8888, "only RGBA8888 can be saved as image");
    const Size size = texture_->contentSizeInPixels();
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    std::optional<std::vector<uint8_t>> pixels = allocatePixels(width, height);
    if (!pixels)
        return std::nullopt;
    // begin binds the framebuffer object, so glReadPixels reads the texture's content rather than
    // the screen, bottom row first.
    begin();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    end();
    return pixels;
}

std::optional<std::vector<uint8_t>> LMRenderTexture::readPixelsTopFirst(int& width, int& height)
{
    std::optional<std::vector<uint8_t>> bottomFirst = readPixels(width, height);
    if (!bottomFirst)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> topFirst = allocatePixels(width, height);
    if (!topFirst)
        return std::nullopt;
    // Row r goes to height - 1 - r: with height 3, rows 0, 1, 2 land at 2, 1, 0.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        const auto from = bottomFirst->begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        const auto to = topFirst->begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * rowBytes);
        std::copy(from, from + static_cast<std::ptrdiff_t>(rowBytes), to);
    }
    return topFirst;
}

LMRef<Image> LMRenderTexture::getUIImageFromBuffer()
{
    int width = 0;
    int height = 0;
    std::optional<std::vector<uint8_t>> pixels = readPixelsTopFirst(width, height);
    if (!pixels)
        return nullptr;
    return rgbaImage(width, height, std::move(*pixels), kImageAlphaPremultipliedLast);
}

LMRef<LMSprite> LMRenderTexture::getUIImageFromBufferNew()
{
    int width = 0;
    int height = 0;
    std::optional<std::vector<uint8_t>> pixels = readPixelsTopFirst(width, height);
    if (!pixels)
        return nullptr;
    // Every fourth byte from index 3 is alpha; setting it to 255 makes the copy opaque.
    for (size_t alpha = 3; alpha < pixels->size(); alpha += 4)
        (*pixels)[alpha] = 255;
    LMRef<Image> image = rgbaImage(width, height, std::move(*pixels), kImageAlphaNoneSkipLast);
    if (!image)
        return nullptr;
    // A texture left under the same key from an earlier snapshot would be answered instead of
    // this one.
    const std::string key = randomSnapshotKey();
    LMTextureCache::sharedTextureCache()->removeTextureForKey(key);
    LMRef<LMSprite> sprite = LMSprite::spriteWithCGImage(image.get(), key);
    if (!sprite)
        return nullptr;
    sprite->setBlendFunc(kLMBlendFuncStraightAlpha);
    return sprite;
}

std::vector<uint8_t> LMRenderTexture::getUIImageAsDataFromBuffer(int format)
{
    int width = 0;
    int height = 0;
    std::optional<std::vector<uint8_t>> pixels = readPixelsTopFirst(width, height);
    if (!pixels)
        return {};
    // Raw bytes skip the Image and any encoding.
    if (format == kLMImageFormatRawData)
        return std::move(*pixels);
    LMRef<Image> image = rgbaImage(width, height, std::move(*pixels), kImageAlphaPremultipliedLast);
    if (!image)
        return {};
    return format == kLMImageFormatPNG ? image->pngRepresentation() : image->jpegRepresentation(kJPEGQuality);
}

bool LMRenderTexture::saveBuffer(const std::string& fileName, int format)
{
    // The name is checked before any readback, so a refused name costs no GPU read.
    if (!isPlainFileName(fileName)) {
        LUMARALOG("LMRenderTexture: refusing to save under a name that is not a plain file name");
        return false;
    }
    const std::vector<uint8_t> data = getUIImageAsDataFromBuffer(format);
    // Empty data stands for every failure above, so nothing is written.
    if (data.empty())
        return false;
    const std::string folder = userDataDirectory();
    if (!makeDirectories(folder))
        return false;
    return writeFileAtomically(folder + "/" + fileName, data);
}

bool LMRenderTexture::saveBuffer(const std::string& fileName)
{
    // JPEG by default.
    return saveBuffer(fileName, kLMImageFormatJPEG);
}
