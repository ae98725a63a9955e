#pragma once
// The view the engine draws into: it owns the renderer (context and framebuffers), gives the
// colour renderbuffer its storage from its layer, presents each frame and hands the touches of
// its display to a touch delegate (the engine's touch dispatcher).

#include "director/ES1Renderer.h"
#include "touch/Touch.h"
#include "window/DisplayBackend.h"
#include "window/EAGLContext.h"
#include "window/EAGLLayer.h"

#include "Geometry.h"
#include "LMObject.h"
#include "gl/GLES.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EAGLView : public LMObject {
public:
    // RGB565 colour, no depth buffer, no retained backing, no share group, no multisampling.
    static LMRef<EAGLView> viewWithFrame(const Rect& frame);
    static LMRef<EAGLView> viewWithFrame(const Rect& frame, std::string_view pixelFormat);
    static LMRef<EAGLView> viewWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat);
    // Null when the surface cannot be set up (no GL context).
    static LMRef<EAGLView> viewWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat,
                                         bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                                         uint32_t numberOfSamples);

    // "EAGLColorFormat565" gives GL_RGB565_OES; anything else (empty included) GL_RGBA8_OES.
    static GLenum convertPixelFormat(std::string_view pixelFormat);

    // --- The view's place and scale (points) -------------------------------------------------
    const Rect& frame() const { return frame_; }
    // A new size lays the view out again at the end of the run-loop turn.
    void setFrame(const Rect& frame);
    Rect bounds() const { return {PointZero, frame_.size}; }
    double contentScaleFactor() const { return layer_->contentsScale(); }
    void setContentScaleFactor(double scale);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    // Off: new touches are ignored (touches already down still end).
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    EAGLLayer* layer() const { return layer_.get(); }
    // The display that shows the frames and sends pointer events; setting one lays the view out.
    void setDisplay(LMRef<DisplayBackend> display);
    DisplayBackend* display() const { return layer_->display(); }

    // --- Surface, layout and present -----------------------------------------------------------
    bool setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup);
    // Asks for `layoutSubviews` at the end of the current run-loop turn (once per turn).
    void setNeedsLayout();
    // Lays out now when a layout is pending.
    void layoutIfNeeded();
    // Resizes the buffers, reshapes the director's projection and draws one frame at once.
    virtual void layoutSubviews();
    void swapBuffers();

    // View points to surface pixels.
    Point convertPointFromViewToSurface(Point point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    // --- Touches: sent on, unchanged, to the touch delegate ----------------------------------
    virtual void touchesBegan(const TouchSet& touches, TouchEvent* event);
    virtual void touchesMoved(const TouchSet& touches, TouchEvent* event);
    virtual void touchesEnded(const TouchSet& touches, TouchEvent* event);
    virtual void touchesCancelled(const TouchSet& touches, TouchEvent* event);
    // Not retained.
    void setTouchDelegate(EAGLTouchDelegate* delegate) { touchDelegate_ = delegate; }
    EAGLTouchDelegate* touchDelegate() const { return touchDelegate_; }

    // --- Accessors ------------------------------------------------------------------------------
    // In pixels, as of the last layout.
    Size surfaceSize() const { return size_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    GLenum depthFormat() const { return depthFormat_; }
    EAGLContext* context() const { return context_; }
    ES1Renderer* renderer() const { return renderer_.get(); }
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }

protected:
    EAGLView() = default;
    ~EAGLView() override;
    virtual bool initWithFrame(const Rect& frame, std::string_view pixelFormat, GLenum depthFormat,
                               bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                               uint32_t numberOfSamples);

private:
    void handlePointer(const PointerEvent& event);
    Touch* activeTouch(uint64_t pointerId) const;
    void forgetTouch(uint64_t pointerId);
    void makeContextCurrent() const;

    LMRef<ES1Renderer> renderer_;
    EAGLContext* context_ = nullptr;
    std::string pixelformat_ = kEAGLColorFormatRGB565;
    GLenum depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    Size size_;
    bool discardFramebufferSupported_ = false;
    EAGLTouchDelegate* touchDelegate_ = nullptr;
    uint32_t requestedSamples_ = 0;
    bool multiSampling_ = false;

    Rect frame_;
    LMRef<EAGLLayer> layer_;
    bool userInteractionEnabled_ = true;
    bool layoutPending_ = false;
    // Touches now on the view, by pointer id; the set and event objects are reused per event.
    std::vector<std::pair<uint64_t, LMRef<Touch>>> activeTouches_;
    TouchSet changedTouches_;
    TouchEvent touchEvent_;
};
