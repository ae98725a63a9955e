#pragma once
// The desktop's form of the application's life-cycle events for a program shown in one window:
// the window minimised or hidden resigns active and enters the background, shown again it enters
// the foreground and becomes active; a change of the system clock or of the date is a
// significant time change; a request to close the window goes to the delegate first. Linux gives
// no memory warning, so none is delivered. Main thread.

#include "foundation/ClockChangeMonitor.h"
#include "window/SDLDisplay.h"

#include <memory>

class DesktopLifeCycle {
public:
    // Takes over `window`'s listener until destroyed; `nextDateChange` is for tests.
    explicit DesktopLifeCycle(SDLDisplay& window,
                              ClockChangeMonitor::NextDateChange nextDateChange = ClockChangeMonitor::nextLocalMidnight);
    DesktopLifeCycle(const DesktopLifeCycle&) = delete;
    DesktopLifeCycle& operator=(const DesktopLifeCycle&) = delete;
    ~DesktopLifeCycle();

private:
    LMRef<SDLDisplay> window_;
    // Expires with this object, so a close answered later does nothing to a window let go.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<ClockChangeMonitor> clockChanges_;
};
