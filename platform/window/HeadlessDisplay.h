#pragma once
// The display without a screen: keeps the last presented frame as an image and takes pointer
// events injected by code.

#include "DisplayBackend.h"

class HeadlessDisplay : public DisplayBackend {
public:
    static LMRef<HeadlessDisplay> create(Size canvasSize);

    Size canvasSize() const override { return canvasSize_; }
    void presentFrame(const FrameImage& frame) override;

    // The last presented frame (empty before the first present).
    const FrameImage& lastFrame() const { return lastFrame_; }
    uint64_t presentCount() const { return presentCount_; }

    // Hands an event to the listener at once, as a window would when the user touches it.
    void injectPointer(const PointerEvent& event) const { deliverPointer(event); }

private:
    HeadlessDisplay() = default;

    Size canvasSize_;
    FrameImage lastFrame_;
    uint64_t presentCount_ = 0;
};
