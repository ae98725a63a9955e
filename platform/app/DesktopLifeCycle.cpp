/*
 * Installs a listener on one SDLDisplay so that hiding, showing and close requests become
 * ApplicationDriver calls or delegate questions. It starts a ClockChangeMonitor whose changes
 * become significant time changes, and clears the listener again on destruction.
 */
#include "DesktopLifeCycle.h"

#include "ApplicationDriver.h"

DesktopLifeCycle::DesktopLifeCycle(SDLDisplay& window, ClockChangeMonitor::NextDateChange nextDateChange)
    : window_(&window)
{
    SDLDisplay::WindowListener listener;
    listener.hidden = [] { ApplicationDriver::enterBackground(); };
    listener.shown = [] { ApplicationDriver::becomeActive(); };
    // Captures a weak pointer to alive_, not this, so a close that the delegate runs after this
    // object is gone finds the pointer expired and leaves the window alone.
    listener.closeRequested = [alive = std::weak_ptr<bool>(alive_), target = &window] {
        Application& application = Application::sharedApplication();
        auto close = [alive, target] {
            if (alive.lock())
                target->close();
        };
        if (ApplicationDelegate* delegate = application.delegate())
            delegate->applicationShouldCloseWindow(application, std::move(close));
        else
            close();
    };
    window.setWindowListener(std::move(listener));
    // Held in clockChanges_, so the monitor lives exactly as long as this object.
    clockChanges_ = ClockChangeMonitor::start([] { ApplicationDriver::significantTimeChange(); }, std::move(nextDateChange));
}

DesktopLifeCycle::~DesktopLifeCycle()
{
    window_->setWindowListener({});
}
