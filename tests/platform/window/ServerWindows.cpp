/*
 * Acts on a program's top-level window from outside it, each helper on an Xlib connection of its
 * own. The helpers minimise, restore, test the mapping of and send a close request to that window.
 * StartWatch watches the root window for the program's window to be created. At the chosen start
 * step it marks the window hidden and unmaps it, acting as window manager for the mapping step.
 * minimiseAtStep runs its event loop until that step is done or the hang limit passes.
 */
#include "ServerWindows.h"

#include "../../support/HangLimit.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <poll.h>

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
        // Only the window's class is matched, not its map state, so unmapped windows count too.
        // Only the first match is acted on.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.width != width
            || attributes.height != height || attributes.c_class != InputOutput)
            continue;
        act(display, children[i]);
        found = true;
    }
    if (children)
        XFree(children);
    // Flushes the act's requests to the server before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return found;
}

void setHiddenMark(Display* display, Window window, bool hidden)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    // Replace mode with a count of 0 empties _NET_WM_STATE, dropping any other states along with
    // the hidden one.
    Atom mark = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&mark),
                    hidden ? 1 : 0);
}

} // namespace

bool minimiseServerWindow(int width, int height, Iconify how)
{
    // Unmap only unmaps and MarkHidden only marks; any other value does both.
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
        // Stays false when no window of that size exists.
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
    // The WM_PROTOCOLS / WM_DELETE_WINDOW message a window manager sends on close. With an empty
    // event mask, XSendEvent delivers it to the window's creating client.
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

struct StartWatch::Connection {
    // Null when no server answers. The constructor then leaves the watch not ready.
    Display* display = XOpenDisplay(nullptr);
    int width = 0, height = 0;
    StartStep step = StartStep::Made;
    // Zero until the first CreateNotify of the right size. Later windows of that size are ignored.
    Window window = 0;  // the program's, once made

    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }

    // The next event, or false when none came within the hang limit.
    bool nextEvent(XEvent& event, std::chrono::steady_clock::time_point deadline)
    {
        // XPending flushes queued requests. The poll then waits on the connection's socket for the
        // time left, and a timeout or error ends the wait as false.
        while (!XPending(display)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{ConnectionNumber(display), POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return false;
        }
        XNextEvent(display, &event);
        return true;
    }

    // Answers whether the event was the step (then the window is minimised).
    bool handle(const XEvent& event)
    {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.width != width || event.xcreatewindow.height != height || window)
                return false;
            window = event.xcreatewindow.window;
            return madeWindow();
        case ConfigureRequest:
            passOnConfigure(event.xconfigurerequest);
            return false;
        case MapRequest:
            // While redirecting, every map request arrives here. Other windows must be mapped by
            // hand, or they would never appear.
            if (event.xmaprequest.window == window)
                return mapAndUnmap();
            XMapWindow(display, event.xmaprequest.window);  // any other window as asked
            return false;
        case MapNotify:
            return step == StartStep::Mapped && event.xmap.window == window && minimise();
        case FocusIn:
            return step == StartStep::Focused && event.xfocus.window == window && minimise();
        default:
            return false;
        }
    }

    bool madeWindow()
    {
        // Made minimises at creation. Focused starts listening for focus and also checks the
        // current focus. Mapped and Mapping wait for later events.
        if (step == StartStep::Made)
            return minimise();
        if (step != StartStep::Focused)
            return false;
        XSelectInput(display, window, FocusChangeMask);
        // The focus may have come before the watch asked to hear of it.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == window && minimise();
    }

    // What the program asks of its window's place and size, done as asked.
    void passOnConfigure(const XConfigureRequestEvent& request)
    {
        // Field order of XWindowChanges: above is the sibling and detail the stack mode. A
        // redirected request that is not passed on is never carried out.
        XWindowChanges changes{request.x, request.y, request.width, request.height, request.border_width,
                               request.above, request.detail};
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
    }

    // The map and the unmap reach the server with every other client held back, so the program's
    // next request finds the window unmapped.
    bool mapAndUnmap()
    {
        // With the server grabbed, no other client's request runs between this map and the unmap
        // in minimise.
        XGrabServer(display);
        XMapWindow(display, window);
        minimise();
        XUngrabServer(display);
        // The program's maps go straight to the server again.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        return true;
    }

    bool minimise()
    {
        // Always true, so the step that reached here ends minimiseAtStep.
        setHiddenMark(display, window, true);
        XUnmapWindow(display, window);
        XSync(display, False);
        return true;
    }
};

StartWatch::StartWatch(int width, int height, StartStep step) : connection_(std::make_unique<Connection>())
{
    Connection& c = *connection_;
    if (!c.display)
        return;
    c.width = width;
    c.height = height;
    c.step = step;
    const Window root = DefaultRootWindow(c.display);
    long mask = SubstructureNotifyMask;
    if (step == StartStep::Mapping) {
        // Only one client may stand between map requests and maps: a window manager would.
        XWindowAttributes attributes{};
        // Only one client can select SubstructureRedirectMask on the root. If a window manager
        // already holds it, the watch stays not ready.
        if (!XGetWindowAttributes(c.display, root, &attributes) || (attributes.all_event_masks & SubstructureRedirectMask))
            return;
        mask |= SubstructureRedirectMask;
    }
    XSelectInput(c.display, root, mask);
    // The selection is in force at the server before the constructor returns, so no creation event
    // is missed.
    XSync(c.display, False);
    ready_ = true;
}

StartWatch::~StartWatch() = default;

bool StartWatch::minimiseAtStep()
{
    // One deadline for the whole wait, however many unrelated events arrive. False means the step
    // never came in time.
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    XEvent event;
    while (connection_->nextEvent(event, deadline)) {
        if (connection_->handle(event))
            return true;
    }
    return false;
}
