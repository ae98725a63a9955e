/*
 * Tests the GL view the director draws into: the colour and depth renderbuffers its renderer makes
 * for a pixel format, the fall-back when multisampling is asked for but unsupported, a resize that
 * waits for the end of a run-loop turn, presenting without disturbing the caller's framebuffer
 * binding, the mapping of view points to surface pixels, and the turning of injected pointer
 * events into touches for a delegate. The fixture supplies the director, headless display,
 * hand-driven clock and a 48 x 32 view; a view made inside a test is attached to the display and
 * director only where it must draw.
 */
#include "DirectorFixture.h"

#include "TestSupport.h"

namespace {

class EAGLViewTest : public DirectorFixture {
protected:
    // Binds the given renderbuffer first, since the parameter query reads whatever is bound to
    // GL_RENDERBUFFER_OES; that binding is left changed afterwards.
    static GLint renderbufferParameter(GLuint renderbuffer, GLenum parameter)
    {
        GLint value = 0;
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, parameter, &value);
        return value;
    }
    // Gives the name of the renderbuffer attached as depth to the given framebuffer, 0 when none
    // is; the framebuffer stays bound afterwards.
    static GLint depthAttachment(GLuint framebuffer)
    {
        GLint name = 0;
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &name);
        return name;
    }
};

TEST_F(EAGLViewTest, PlainViewHasAnRGB565ColourBufferAndNoDepth)
{
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, 20, 10));
    ASSERT_TRUE(view);
    // Layout otherwise waits for the end of a run-loop turn; forcing it here gives the renderer
    // its 20 x 10 buffers before they are inspected.
    view->layoutIfNeeded();
    ES1Renderer* renderer = view->renderer();
    EXPECT_EQ(view->pixelFormat(), kEAGLColorFormatRGB565);
    EXPECT_EQ(renderbufferParameter(renderer->colorRenderBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT_OES),
              GL_RGB565_OES);
    EXPECT_EQ(renderer->depthBuffer(), 0u);
    EXPECT_EQ(depthAttachment(renderer->defaultFrameBuffer()), 0);
    EXPECT_EQ(view->surfaceSize(), SizeMake(20, 10));
    EXPECT_EQ(renderer->description().substr(0, 14), "<ES1Renderer =");
    EXPECT_NE(renderer->description().find("| size = 20x10>"), std::string::npos);
}

TEST_F(EAGLViewTest, DepthFormatAttachesADepthBufferToTheDefaultFramebuffer)
{
    // A stray framebuffer left bound must not receive the depth buffer.
    GLuint stray = 0;
    // The stray framebuffer is bound just before layout, so a renderer that attached depth to
    // whatever is bound, instead of its own default framebuffer, would show up in the check on
    // stray.
    glGenFramebuffersOES(1, &stray);
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, 20, 10), kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16_OES);
    ASSERT_TRUE(view);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, stray);
    view->layoutIfNeeded();
    ES1Renderer* renderer = view->renderer();
    ASSERT_NE(renderer->depthBuffer(), 0u);
    EXPECT_EQ(depthAttachment(renderer->defaultFrameBuffer()), static_cast<GLint>(renderer->depthBuffer()));
    EXPECT_EQ(depthAttachment(stray), 0);
    // The depth buffer takes the 20-pixel width of the view's frame.
    EXPECT_EQ(renderbufferParameter(renderer->depthBuffer(), GL_RENDERBUFFER_WIDTH_OES), 20);
    glDeleteFramebuffersOES(1, &stray);
}

TEST_F(EAGLViewTest, MultisampleRequestWithoutSupportRendersSingleSampled)
{
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, kWidth, kHeight), kEAGLColorFormatRGBA8, 0, false, nullptr,
                                        true, 4);
    ASSERT_TRUE(view);
    // The view is made before the skip, so creating it with the request runs everywhere; only
    // where queryMaxSamples is 0 must no MSAA framebuffer exist.
    if (LMConfiguration::queryMaxSamples() > 0)
        GTEST_SKIP() << "this GL implementation supports multisampling";
    EXPECT_FALSE(view->renderer()->multiSampling());
    EXPECT_EQ(view->renderer()->msaaFrameBuffer(), 0u);
    // Attached to the fixture's display and director so that one turn draws a frame; a width of 48
    // shows the single-sampled path still presents.
    view->setDisplay(display_);
    director_->setOpenGLView(view.get());
    turn();
    EXPECT_EQ(display_->lastFrame().width, static_cast<int>(kWidth));
}

TEST_F(EAGLViewTest, LayoutWaitsForTheEndOfTheTurnAndUsesTheNewSizeAtOnce)
{
    turn();
    EXPECT_EQ(view_->surfaceSize(), SizeMake(kWidth, kHeight));
    // setFrame only marks the view; its backing stays 48 x 32 until the turn ends.
    view_->setFrame(RectMake(0, 0, 30, 20));
    EXPECT_EQ(view_->renderer()->backingSize(), SizeMake(kWidth, kHeight)) << "resized before the turn ended";

    const uint64_t frames = director_->totalFrames();
    turn();
    EXPECT_EQ(view_->surfaceSize(), SizeMake(30, 20));
    EXPECT_EQ(director_->winSizeInPixels(), SizeMake(30, 20));
    // The layout turn draws exactly one frame, at the new 30 x 20 size.
    EXPECT_EQ(director_->totalFrames(), frames + 1) << "a layout draws one frame";
    EXPECT_EQ(display_->lastFrame().width, 30);
    EXPECT_EQ(display_->lastFrame().height, 20);
}

TEST_F(EAGLViewTest, PresentShowsTheFrameAndKeepsTheCallersFramebuffer)
{
    turn();
    // The clear goes straight through GL, bypassing the director, so the red read at (3, 3) comes
    // from swapBuffers alone.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, view_->renderer()->defaultFrameBuffer());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view_->swapBuffers();
    EXPECT_EQ(pixelAt(3, 3), (FrameImage::Pixel{255, 0, 0, 255}));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(view_->renderer()->defaultFrameBuffer()));
}

TEST_F(EAGLViewTest, ConvertsPixelFormatsAndViewPointsToSurfacePixels)
{
    // Only "EAGLColorFormat565" gives RGB565; any other string, the empty one and
    // "EAGLColorFormat5650" included, gives RGBA8.
    EXPECT_EQ(EAGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<GLenum>(GL_RGB565_OES));
    for (const char* other : {"EAGLColorFormatRGBA8", "", "EAGLColorFormat5650"})
        EXPECT_EQ(EAGLView::convertPixelFormat(other), static_cast<GLenum>(GL_RGBA8_OES)) << other;

    // At scale 2, after a turn, view points double: (12, 5) becomes (24, 10) and rect (1, 2, 3, 4)
    // becomes (2, 4, 6, 8).
    director_->setContentScaleFactor(2);
    turn();
    EXPECT_EQ(view_->convertPointFromViewToSurface({12, 5}), PointMake(24, 10));
    EXPECT_EQ(view_->convertRectFromViewToSurface(RectMake(1, 2, 3, 4)), RectMake(2, 4, 6, 8));
}

// Records each delegate call with the touch object's pointer, so later calls can be matched to
// earlier ones by identity, not just by location.
class TouchRecorder final : public EAGLTouchDelegate {
public:
    struct Call {
        std::string kind;
        Touch* touch;
        Point location;
        TouchPhase phase;
        uint64_t allTouches;
    };
    void touchesBegan(const TouchSet& t, TouchEvent* e) override { record("began", t, e); }
    void touchesMoved(const TouchSet& t, TouchEvent* e) override { record("moved", t, e); }
    void touchesEnded(const TouchSet& t, TouchEvent* e) override { record("ended", t, e); }
    void touchesCancelled(const TouchSet& t, TouchEvent* e) override { record("cancelled", t, e); }

    std::vector<Call> calls;

private:
    void record(const char* kind, const TouchSet& touches, TouchEvent* event)
    {
        // ASSERT_EQ here returns from record alone: a set of several touches fails the test and
        // leaves no call recorded.
        ASSERT_EQ(touches.count(), 1u);
        Touch* touch = touches.anyObject();
        calls.push_back({kind, touch, touch->locationInView(), touch->phase(), event->allTouches.count()});
    }
};

TEST_F(EAGLViewTest, PointersBecomeTouchesForTheTouchDelegate)
{
    TouchRecorder recorder;
    view_->setTouchDelegate(&recorder);
    // With the frame at (10, 20), display point (15, 25) arrives as view point (5, 5).
    view_->setFrame(RectMake(10, 20, kWidth, kHeight));
    using Phase = PointerEvent::Phase;
    display_->injectPointer({Phase::Began, 7, {15, 25}, 1.0});
    display_->injectPointer({Phase::Began, 8, {30, 30}, 1.0});
    display_->injectPointer({Phase::Moved, 7, {16, 27}, 1.1});
    display_->injectPointer({Phase::Ended, 7, {17, 28}, 1.2});
    display_->injectPointer({Phase::Cancelled, 8, {30, 30}, 1.3});
    // Pointer 7 has already ended, so this move makes no call: six injections, five calls.
    display_->injectPointer({Phase::Moved, 7, {1, 1}, 1.4});

    ASSERT_EQ(recorder.calls.size(), 5u);
    const auto& c = recorder.calls;
    EXPECT_EQ(c[0].kind, "began");
    EXPECT_EQ(c[0].location, PointMake(5, 5)) << "view coordinates";
    EXPECT_EQ(c[2].kind, "moved");
    EXPECT_EQ(c[2].touch, c[0].touch) << "one touch object from landing to lifting";
    EXPECT_EQ(c[2].location, PointMake(6, 7));
    // Both pointers are down here, giving 2; once 7 has ended, the cancel for 8 sees 1.
    EXPECT_EQ(c[2].allTouches, 2u);
    EXPECT_EQ(c[3].kind, "ended");
    EXPECT_EQ(c[3].phase, TouchPhase::Ended);
    EXPECT_EQ(c[4].kind, "cancelled");
    EXPECT_EQ(c[4].touch, c[1].touch);
    EXPECT_EQ(c[4].allTouches, 1u);

    view_->setUserInteractionEnabled(false);
    display_->injectPointer({Phase::Began, 9, {15, 25}, 2.0});
    EXPECT_EQ(recorder.calls.size(), 5u) << "new touches are ignored while interaction is off";
}

TEST_F(EAGLViewTest, DirectorMakesTheTouchDispatcherTheViewsDelegate)
{
    // The fixture's setOpenGLView has already made the shared dispatcher the delegate, with
    // dispatching on.
    EXPECT_EQ(view_->touchDelegate(), static_cast<EAGLTouchDelegate*>(LMTouchDispatcher::sharedDispatcher()));
    EXPECT_TRUE(LMTouchDispatcher::sharedDispatcher()->dispatchEvents());
}

} // namespace
