/*
 * Tests EAGLContext on OpenGL ES 1.1 with the OES framebuffer extension: sharegroups, the
 * per-thread current context, renderbuffer storage taken from an EAGLLayer, and presenting to a
 * headless display. Each test gets a fresh context made current in SetUp, and TearDown clears the
 * current context. attachLayer creates and binds a framebuffer and a renderbuffer, asks the
 * context for storage sized from the layer, and attaches it as colour attachment 0.
 * renderbufferParameter then queries whichever renderbuffer is still bound.
 */
#include "TestSupport.h"
#include "window/EAGLContext.h"
#include "window/HeadlessDisplay.h"

#include "image/Image.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <thread>

namespace {

class EAGLContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = EAGLContext::create();
        // A fatal failure in SetUp keeps the test body from running, so a machine without an ES
        // 1.1 context fails every test here.
        ASSERT_TRUE(context_) << "no OpenGL ES 1.1 context";
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_.get()));
    }
    void TearDown() override { EAGLContext::setCurrentContext(nullptr); }

    // A framebuffer whose colour renderbuffer takes its storage from the layer.
    GLuint attachLayer(EAGLLayer* layer)
    {
        glGenFramebuffersOES(1, &framebuffer_);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
        glGenRenderbuffersOES(1, &renderbuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer_);
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer));
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer_);
        return renderbuffer_;
    }
    static GLint renderbufferParameter(GLenum parameter)
    {
        GLint value = 0;
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, parameter, &value);
        return value;
    }

    LMRef<EAGLContext> context_;
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;
};

TEST_F(EAGLContextTest, ContextsOfOneSharegroupShareTextures)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // glFinish completes the upload before other contexts query the texture name.
    glFinish();

    auto shared = EAGLContext::create(context_->sharegroup());
    auto separate = EAGLContext::create();
    ASSERT_TRUE(shared && separate);
    EXPECT_EQ(shared->sharegroup(), context_->sharegroup());
    EXPECT_NE(separate->sharegroup(), context_->sharegroup());
    EAGLContext::setCurrentContext(shared.get());
    EXPECT_TRUE(glIsTexture(texture));
    EAGLContext::setCurrentContext(separate.get());
    // A context in another sharegroup does not see the name, even though the number is the same.
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(EAGLContextTest, CurrentContextBelongsToTheThread)
{
    EXPECT_EQ(EAGLContext::currentContext(), context_.get());
    EAGLContext* seenByOtherThread = context_.get();
    // A new thread starts with no current context, so the value written there replaces the pointer
    // with nullptr.
    std::thread([&] { seenByOtherThread = EAGLContext::currentContext(); }).join();
    EXPECT_EQ(seenByOtherThread, nullptr);

    // Another GL context made current behind its back: no longer reported as current.
    auto raw = GLContext::create();
    ASSERT_TRUE(raw && raw->makeCurrent());
    // The raw GL context was made current without going through EAGLContext, and the test expects
    // currentContext to report nullptr rather than the context last set.
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST_F(EAGLContextTest, StorageTakesTheLayersPixelSizeAndFormat)
{
    auto layer = EAGLLayer::create();
    layer->setBounds(RectMake(0, 0, 10, 5));
    // Bounds of 10 x 5 at scale 2 give a renderbuffer of 20 x 10 pixels.
    layer->setContentsScale(2);
    layer->setDrawableProperties({false, kEAGLColorFormatRGB565});
    attachLayer(layer.get());
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_WIDTH_OES), 20);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_HEIGHT_OES), 10);
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT_OES), GL_RGB565_OES);

    layer->setDrawableProperties({false, kEAGLColorFormatRGBA8});
    // Storage can be asked for again on the bound renderbuffer, and it then takes the new format.
    EXPECT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer.get()));
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT_OES), GL_RGBA8_OES);

    // A null layer is accepted and drops the storage to width 0. After that, present fails.
    EXPECT_TRUE(context_->renderbufferStorage(GL_RENDERBUFFER_OES, nullptr));
    EXPECT_EQ(renderbufferParameter(GL_RENDERBUFFER_WIDTH_OES), 0);
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER_OES)) << "detached";
}

TEST_F(EAGLContextTest, PresentHandsTheRenderbufferToTheDisplay)
{
    auto display = HeadlessDisplay::create({4, 2});
    auto layer = EAGLLayer::create();
    layer->setBounds(RectMake(0, 0, 4, 2));
    layer->setDisplay(display);
    attachLayer(layer.get());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top row red, so the frame's row order shows.
    glEnable(GL_SCISSOR_TEST);
    // GL rows count from the bottom, so scissor row 1 of this 2-row buffer is the top row.
    // FrameImage keeps that order: pixel(0, 0) is green from the bottom row, and pixel(3, 1) is
    // red.
    glScissor(0, 1, 4, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    GLuint other = 0;
    glGenFramebuffersOES(1, &other);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, other);
    // Another framebuffer is bound first, so the check below shows that present puts back the
    // caller's binding.
    ASSERT_TRUE(context_->presentRenderbuffer(GL_RENDERBUFFER_OES));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(other)) << "the caller's framebuffer stays bound";

    const FrameImage& frame = display->lastFrame();
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 2);
    EXPECT_EQ(frame.pixel(0, 0), (FrameImage::Pixel{0, 255, 0, 255}));
    EXPECT_EQ(frame.pixel(3, 1), (FrameImage::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(display->presentCount(), 1u);

    // Screenshots are written top row first.
    const std::string path = uniqueTempPath("eagl_frame.png");
    ASSERT_TRUE(frame.writePNG(path));
    auto image = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    // The PNG is written top row first, so image row 0 is the red row and row 1 the green one.
    EXPECT_EQ(image->pixelAt(0, 0).r, 255);
    EXPECT_EQ(image->pixelAt(0, 1).g, 255);
    std::remove(path.c_str());
    // A path whose directory does not exist makes writePNG return false.
    EXPECT_FALSE(frame.writePNG("/nonexistent-dir/frame.png"));
    glDeleteFramebuffersOES(1, &other);
}

TEST_F(EAGLContextTest, NothingIsStoredOrPresentedWithoutACurrentContext)
{
    auto layer = EAGLLayer::create();
    layer->setBounds(RectMake(0, 0, 4, 4));
    attachLayer(layer.get());
    EAGLContext::setCurrentContext(nullptr);
    // With no current context, both calls fail even though context_ still exists and the layer is
    // attached.
    EXPECT_FALSE(context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer.get()));
    EXPECT_FALSE(context_->presentRenderbuffer(GL_RENDERBUFFER_OES));
}

} // namespace
