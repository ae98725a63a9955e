#pragma once
// A finger on a window, as the views see it: made when the finger lands, moved in place until it
// lifts, delivered to the view it first landed on.

#include "Geometry.h"
#include "window/DisplayBackend.h"

#include <cstdint>
#include <span>

class View;
class Window;

struct ViewTouch {
    using Phase = PointerEvent::Phase;

    uint64_t id = 0;
    Phase phase = Phase::Began;
    Point locationInWindow;
    Point previousLocationInWindow;
    double timestamp = 0;
    int tapCount = 1;
    View* view = nullptr;      // the view it landed on; the window keeps it alive meanwhile
    Window* window = nullptr;

    Point locationInView(const View* other) const;
    Point previousLocationInView(const View* other) const;
};

// The touches of one event that changed; the window owns them for the length of the call.
using ViewTouchSet = std::span<const ViewTouch* const>;
