/*
 * Builds the engine's drawing view around a layer and an ES1Renderer, lays it out lazily, and
 * turns the display's pointer events into touch objects for a touch delegate. Creation runs
 * initWithFrame, which stores the requested formats before setupSurfaceWithSharegroup builds the
 * renderer from them. Frame, scale and display changes all go through setNeedsLayout, which queues
 * at most one layoutIfNeeded per run-loop turn. layoutSubviews then resizes the renderer's
 * buffers, reshapes the director and draws. handlePointer keeps one Touch per pointer id in
 * activeTouches_ from its Began event until its Ended or Cancelled one, and swapBuffers resolves,
 * discards and presents each frame.
 */
#include "director/EAGLView.h"

#include "director/LMConfiguration.h"
#include "director/LMDirector.h"

#include "Log.h"
#include "foundation/RunLoop.h"
#include "foundation/VisibleChanges.h"

#include <algorithm>

LMRef<EAGLView> EAGLView::viewWithFrame(const Rect& frame)
{
    return viewWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

LMRef<EAGLView> EAGLView::viewWithFrame(const Rect& frame, std::string_view pixelFormat)
{
    return viewWithFrame(frame, pixelFormat, 0, false, nullptr, false, 0);
}

LMRef<EAGLView> EAGLView::viewWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat)
{
    return viewWithFrame(frame, pixelFormat, depthFormat, false, nullptr, false, 0);
}

LMRef<EAGLView> EAGLView::viewWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat,
                                        bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                                        uint32_t numberOfSamples)
{
    return lmInit(new EAGLView, [&](EAGLView& view) {
        return view.initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                                  numberOfSamples);
    });
}

bool EAGLView::initWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat,
                             bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                             uint32_t numberOfSamples)
{
    // Every field is stored before the surface is set up, because setupSurfaceWithSharegroup reads
    // pixelformat_, depthFormat_, multiSampling_, requestedSamples_ and preserveBackbuffer_ from
    // the object rather than taking them as arguments.
    frame_ = frame;
    layer_ = EAGLLayer::create();
    // bounds() is built from frame_, so frame_ has to be set first; the layer gets origin zero and
    // the frame's size.
    layer_->setBounds(bounds());
    pixelformat_ = std::string(pixelFormat);
    depthFormat_ = depthFormat;
    multiSampling_ = multiSampling;
    requestedSamples_ = numberOfSamples;
    preserveBackbuffer_ = preserveBackbuffer;
    if (!setupSurfaceWithSharegroup(sharegroup))
        return false;
    // The first buffer sizing and the first frame wait for the end of the run-loop turn instead of
    // running inside init.
    setNeedsLayout();
    return true;
}

EAGLView::~EAGLView()
{
    // The display's listener captures `this`, so it is cleared here to stop the display from
    // calling into a destroyed view.
    if (DisplayBackend* display = layer_ ? layer_->display() : nullptr)
        display->setPointerListener({});
}

GLenum EAGLView::convertPixelFormat(std::string_view pixelFormat)
{
    // Only an exact match with kEAGLColorFormatRGB565 picks the 16-bit format; any other string,
    // the empty one included, gives GL_RGBA8_OES.
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
}

bool EAGLView::setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup)
{
    layer_->setOpaque(true);
    layer_->setDrawableProperties({preserveBackbuffer_, pixelformat_});
    // The GL format comes from the same string the layer was given, so the layer and the
    // renderbuffer agree.
    renderer_ = ES1Renderer::create(depthFormat_, convertPixelFormat(pixelformat_), sharegroup, multiSampling_,
                                    requestedSamples_);
    if (!renderer_)
        return false;
    context_ = renderer_->context();
    // This relies on the renderer's init having left its context current and its colour
    // renderbuffer bound; later layouts repeat the storage call through resizeFromLayer.
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer_.get());
    // If this is the configuration's first use it is built now, while the renderer's context is
    // current, as its init asserts.
    discardFramebufferSupported_ = LMConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    return true;
}

void EAGLView::setFrame(const Rect& frame)
{
    // Only a change of size needs new buffers; a move changes nothing inside the view, because
    // bounds always have origin zero.
    const bool resized = frame.size != frame_.size;
    frame_ = frame;
    layer_->setBounds(bounds());
    if (resized)
        setNeedsLayout();
}

void EAGLView::setContentScaleFactor(double scale)
{
    // An unchanged scale returns early, so it queues no layout.
    if (scale == layer_->contentsScale())
        return;
    layer_->setContentsScale(scale);
    setNeedsLayout();
}

void EAGLView::setDisplay(LMRef<DisplayBackend> display)
{
    // The old display's listener captures this view and is cleared, so that only the current
    // display sends pointer events.
    if (DisplayBackend* old = layer_->display())
        old->setPointerListener({});
    layer_->setDisplay(display);
    if (display)
        display->setPointerListener([this](const PointerEvent& event) { handlePointer(event); });
    // The new display has not seen the picture yet.
    VisibleChanges::note();
    setNeedsLayout();
}

void EAGLView::setNeedsLayout()
{
    // Coalesces requests: a second call in the same turn finds the flag set and queues nothing.
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // The block holds an LMRef to the view, which keeps the view alive until the queued layout has
    // run.
    RunLoop::main()->performAtEndOfTurn([view = LMRef<EAGLView>(this)] { view->layoutIfNeeded(); });
}

void EAGLView::layoutIfNeeded()
{
    // A direct call and the queued block may both run; whichever comes second finds the flag
    // cleared and does nothing.
    if (!layoutPending_)
        return;
    // The flag is cleared before layoutSubviews, so a setNeedsLayout made during that layout
    // queues a new pass instead of being swallowed.
    layoutPending_ = false;
    layoutSubviews();
}

void EAGLView::makeContextCurrent() const
{
    if (EAGLContext::currentContext() != context_)
        EAGLContext::setCurrentContext(context_);
}

void EAGLView::layoutSubviews()
{
    // The resize issues GL calls, which act on the current context, so the view's own context is
    // made current first.
    makeContextCurrent();
    renderer_->resizeFromLayer(layer_.get());
    // Read after the resize, so the director reshapes to the size the buffers now have.
    size_ = renderer_->backingSize();
    LMDirector* director = LMDirector::sharedDirector();
    director->reshapeProjection(size_);
    director->drawScene();
}

void EAGLView::swapBuffers()
{
    // This is read from the renderer rather than from multiSampling_, because the renderer drops
    // the request when the implementation reports 0 samples.
    const bool multiSampling = renderer_->multiSampling();
    if (multiSampling) {
        // The resolve copies the multisample framebuffer into the default one, whose colour
        // renderbuffer is the one presented below.
        glBindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFrameBuffer());
        glBindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFrameBuffer());
        glResolveMultisampleFramebufferAPPLE();
    }
    if (discardFramebufferSupported_) {
        if (multiSampling) {
            const GLenum attachments[] = {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES};
            // Once resolved, the multisample colour and depth contents are no longer needed. A
            // depthFormat_ of 0 means there is no depth attachment, so the count drops to 1 and
            // only colour is discarded.
            glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, depthFormat_ ? 2 : 1, attachments);
        } else if (depthFormat_) {
            // Single-sampled colour is about to be presented and must be kept, so only depth is
            // discarded, and only when a depth buffer exists.
            const GLenum attachments[] = {GL_DEPTH_ATTACHMENT_OES};
            glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, attachments);
        }
    }
    // Other code (render textures) may have bound its own renderbuffer since the last frame.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderer_->colorRenderBuffer());
    if (!context_->presentRenderbuffer(GL_RENDERBUFFER_OES))
        lmLog("Failed to swap renderbuffer in %s", __func__);
    // Rebinds the multisample framebuffer so the next frame is drawn into it and not into the
    // resolved default framebuffer.
    if (multiSampling)
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, renderer_->msaaFrameBuffer());
}

Point EAGLView::convertPointFromViewToSurface(Point point) const
{
    const Rect b = bounds();
    // Scales by surface pixels per view point. For example, bounds 320x480 with a surface of
    // 640x960 map (10, 20) to (20, 40).
    return {(point.x - b.origin.x) / b.size.width * size_.width, (point.y - b.origin.y) / b.size.height * size_.height};
}

Rect EAGLView::convertRectFromViewToSurface(const Rect& rect) const
{
    const Rect b = bounds();
    // The origin goes through the point conversion; the size is only scaled.
    return {convertPointFromViewToSurface(rect.origin),
            {rect.size.width / b.size.width * size_.width, rect.size.height / b.size.height * size_.height}};
}

void EAGLView::touchesBegan(const TouchSet& touches, TouchEvent* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesBegan(touches, event);
}

void EAGLView::touchesMoved(const TouchSet& touches, TouchEvent* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesMoved(touches, event);
}

void EAGLView::touchesEnded(const TouchSet& touches, TouchEvent* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesEnded(touches, event);
}

void EAGLView::touchesCancelled(const TouchSet& touches, TouchEvent* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesCancelled(touches, event);
}

Touch* EAGLView::activeTouch(uint64_t pointerId) const
{
    auto found = std::find_if(activeTouches_.begin(), activeTouches_.end(),
                              [&](const auto& entry) { return entry.first == pointerId; });
    return found == activeTouches_.end() ? nullptr : found->second.get();
}

void EAGLView::forgetTouch(uint64_t pointerId)
{
    // Removes every entry with that id.
    std::erase_if(activeTouches_, [&](const auto& entry) { return entry.first == pointerId; });
}

// A pointer of the display becomes one touch object, kept (and moved in place) from the moment
// it lands until it lifts.
void EAGLView::handlePointer(const PointerEvent& event)
{
    using Phase = PointerEvent::Phase;
    // Subtracting the frame origin turns display coordinates into view coordinates.
    const Point location{event.location.x - frame_.origin.x, event.location.y - frame_.origin.y};
    // This LMRef keeps the touch alive after forgetTouch below, until the event has been
    // delivered.
    LMRef<Touch> touch(activeTouch(event.id));
    if (event.phase == Phase::Began) {
        // A second Began for a pointer that is already down is dropped, and so is any new pointer
        // while interaction is off. Touches already down still reach the else branch and end.
        if (touch || !userInteractionEnabled_)
            return;
        touch = Touch::touchInView(this, location, event.timestamp);
        touch->setTapCount(static_cast<uint32_t>(event.tapCount));
        activeTouches_.emplace_back(event.id, touch);
    } else {
        // Moves and ends of a pointer never recorded as beginning (for example one that landed
        // while interaction was off) are dropped.
        if (!touch)
            return;
        touch->moveTo(location, event.timestamp);
    }
    static constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                             TouchPhase::Cancelled};
    // The table is indexed by the enum's integer value, so it relies on Phase listing Began,
    // Moved, Ended and Cancelled as 0 to 3.
    touch->setPhase(kPhases[static_cast<int>(event.phase)]);

    changedTouches_.removeAllObjects();
    changedTouches_.addObject(touch.get());
    touchEvent_.timestamp = event.timestamp;
    touchEvent_.allTouches.removeAllObjects();
    // allTouches is filled before forgetTouch runs, so an ending touch still appears among all the
    // touches of its own event.
    for (const auto& entry : activeTouches_)
        touchEvent_.allTouches.addObject(entry.second.get());
    if (event.phase == Phase::Ended || event.phase == Phase::Cancelled)
        forgetTouch(event.id);

    switch (event.phase) {
    case Phase::Began: touchesBegan(changedTouches_, &touchEvent_); break;
    case Phase::Moved: touchesMoved(changedTouches_, &touchEvent_); break;
    case Phase::Ended: touchesEnded(changedTouches_, &touchEvent_); break;
    case Phase::Cancelled: touchesCancelled(changedTouches_, &touchEvent_); break;
    }
    // The touches hold the view: let go of them between events.
    changedTouches_.removeAllObjects();
    touchEvent_.allTouches.removeAllObjects();
}
