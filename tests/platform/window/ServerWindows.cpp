#include "ServerWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

namespace {

// Runs `act` on the top-level window of that size, mapped or not, on a connection of its own.
bool withServerWindow(int width, int height, const std::function<void(Display*, Window)>& act)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.width != width
            || attributes.height != height || attributes.c_class != InputOutput)
            continue;
        act(display, children[i]);
        found = true;
    }
    if (children)
        XFree(children);
    XSync(display, False);
    XCloseDisplay(display);
    return found;
}

void setHiddenMark(Display* display, Window window, bool hidden)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom mark = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&mark),
                    hidden ? 1 : 0);
}

} // namespace

bool minimiseServerWindow(int width, int height, Iconify how)
{
    return withServerWindow(width, height, [how](Display* display, Window window) {
        if (how != Iconify::Unmap)
            setHiddenMark(display, window, true);
        if (how != Iconify::MarkHidden)
            XUnmapWindow(display, window);
    });
}

bool serverWindowMapped(int width, int height)
{
    bool mapped = false;
    withServerWindow(width, height, [&](Display* display, Window window) {
        XWindowAttributes attributes{};
        mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    });
    return mapped;
}

bool restoreServerWindow(int width, int height)
{
    return withServerWindow(width, height, [](Display* display, Window window) {
        XMapWindow(display, window);
        setHiddenMark(display, window, false);
    });
}

bool askServerWindowToClose(int width, int height)
{
    return withServerWindow(width, height, [](Display* display, Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    });
}
