#pragma once
// The director's platform half: the frame itself, projections, content scale, device
// orientation and the conversion between view and GL coordinates.

#include "director/LMDirector.h"

#include <cstdint>
#include <optional>

class LMDirectorIOS : public LMDirector {
public:
    // One frame, in this order: time step; scheduler tick unless paused; clear; pending scene
    // switch; orientation; visit of the running scene and the notification node; frame-rate
    // label; present. Everything after the tick is skipped while the picture would come out as
    // the last one did (see needsFrame).
    void drawScene() override;
    // Whether this frame has to draw: a scene switch is pending, the frame-rate label shows,
    // something visible changed since the last drawn frame (VisibleChanges.h), or a node's own
    // draw has work (LMNode::needsFrame).
    bool needsFrame() const;
    // Frames drawn; totalFrames counts the skipped ones too.
    uint64_t drawnFrames() const { return drawnFrames_; }

    void setProjection(lmProjection projection) override;
    // Takes both window sizes again from the view's bounds (the argument is not used).
    void reshapeProjection(Size size) override;
    void setOpenGLView(EAGLView* view) override;

    // In points, exchanged in the landscape orientations.
    Size winSize() const override;
    Size winSizeInPixels() const override;
    Point convertToGL(Point uiPoint) const override;
    Point convertToUI(Point glPoint) const override;

    int deviceOrientation() const override { return deviceOrientation_; }
    void setDeviceOrientation(int orientation) override;
    void applyOrientation() override;

    double contentScaleFactor() const override;
    void setContentScaleFactor(double scale) override;
    void updateContentScaleFactor();
    bool enableRetinaDisplay(bool enabled) override;
    bool isContentScaleSupported() const { return isContentScaleSupported_; }

protected:
    LMDirectorIOS() = default;
    bool init() override;
    // Removes every touch delegate first.
    void endNow() override;

    int deviceOrientation_ = kLMDeviceOrientationPortrait;
    bool isContentScaleSupported_ = false;

private:
    // VisibleChanges' count just after the last drawn frame; none before the first one.
    std::optional<uint64_t> drawnChanges_;
    uint64_t drawnFrames_ = 0;
};
