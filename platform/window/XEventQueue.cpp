/*
 * Finds the X connection under an SDL window. Without an X11 window the display stays null and the
 * descriptor stays -1.
 */
#include "XEventQueue.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

XEventQueue::XEventQueue(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    display_ = info.info.x11.display;
    descriptor_ = ConnectionNumber(info.info.x11.display);
}

bool XEventQueue::hasQueuedEvents() const
{
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    // QueuedAlready counts only events Xlib has already read, without reading the connection.
    return display_ && XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}
