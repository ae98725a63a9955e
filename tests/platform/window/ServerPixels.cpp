/*
 * Opens its own Xlib connection and looks among the root window's direct children for a viewable
 * one of exactly the given size. It reads one pixel from the first such window whose image can be
 * fetched. The child list and connection are freed before returning.
 */
#include "ServerPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::optional<unsigned long> serverPixel(int width, int height, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<unsigned long> pixel;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !pixel; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.width != width
            || attributes.height != height || attributes.map_state != IsViewable)
            continue;
        if (XImage* image = XGetImage(display, children[i], x, y, 1, 1, AllPlanes, ZPixmap)) {
            // The mask keeps the low 24 bits of the visual's pixel value, which a 24-bit TrueColor
            // visual lays out as 0xRRGGBB.
            pixel = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
        }
    }
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return pixel;
}
