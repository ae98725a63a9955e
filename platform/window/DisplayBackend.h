#pragma once
// Where an EAGL layer's frames go and where pointer input comes from: the headless display for
// tests and batch runs, or a real window.

#include "FrameImage.h"
#include "Geometry.h"
#include "LMObject.h"

#include <cstdint>
#include <functional>

// A finger or the mouse's left button, in points of the canvas (origin top-left, y downwards,
// as the platform's views count).
struct PointerEvent {
    enum class Phase { Began, Moved, Ended, Cancelled };

    Phase phase = Phase::Began;
    uint64_t id = 0;     // stays the same from Began to Ended/Cancelled
    Point location;
    double timestamp = 0; // seconds
    int tapCount = 1;
};

// One interface, one implementation file per backend.
class DisplayBackend : public LMObject {
public:
    using PointerListener = std::function<void(const PointerEvent&)>;

    // The size of the canvas the display shows, in points.
    virtual Size canvasSize() const = 0;
    // Shows a frame. Rows are bottom row first; the frame keeps its own pixel size, the display
    // scales it to the canvas.
    virtual void presentFrame(const FrameImage& frame) = 0;

    // Who receives pointer events (the GL view). An empty function stops delivery.
    void setPointerListener(PointerListener listener) { pointerListener_ = std::move(listener); }
    // Hands an event to the listener (a window's view tree passes on the touches that land on
    // the GL view this way).
    void deliverPointer(const PointerEvent& event) const
    {
        if (pointerListener_)
            pointerListener_(event);
    }

private:
    PointerListener pointerListener_;
};
