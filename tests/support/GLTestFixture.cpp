/*
 * Gives each test a current GL context and a cleared kWidth by kHeight offscreen framebuffer, plus
 * helpers that read pixels back or set up projection and draw state. SetUp must succeed first,
 * since every helper needs the current context.
 */
#include "GLTestFixture.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const RGBA& pixel)
{
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << ")";
}

void GLTestFixture::SetUp()
{
    context_ = GLContext::create();
    // ASSERT leaves SetUp at the first failure, which is why TearDown checks context_ before
    // undoing anything.
    ASSERT_TRUE(context_) << "no OpenGL ES 1.1 context (Mesa's surfaceless EGL is needed)";
    ASSERT_TRUE(context_->makeCurrent());
    framebuffer_.emplace(kWidth, kHeight);
    ASSERT_TRUE(framebuffer_->isComplete());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLTestFixture::TearDown()
{
    if (!context_)
        return;
    // The framebuffer is released while its context is still current, and only then is the context
    // cleared and dropped.
    framebuffer_.reset();
    GLContext::clearCurrent();
    context_ = nullptr;
}

RGBA GLTestFixture::pixelAt(int x, int y) const
{
    RGBA pixel;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<RGBA> GLTestFixture::readPixels() const
{
    std::vector<RGBA> pixels(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void GLTestFixture::setPixelProjection() const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With this projection a vertex at (x, y) lands on framebuffer pixel (x, y); the wide depth
    // range keeps z values within -1024..1024 from being clipped.
    glOrthof(0, kWidth, 0, kHeight, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLTestFixture::setEngineDrawState() const
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
