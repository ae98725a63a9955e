#pragma once
// The X connection under an SDL window as a run loop watches it: the descriptor that becomes
// readable when the server sends events, and whether events already came off it and wait in
// Xlib's or SDL's queue, where the descriptor no longer shows them. Kept apart from SDLDisplay:
// Xlib's names clash with the platform's.

struct SDL_Window;

class XEventQueue {
public:
    // Without an X11 window (another video driver, or none) there is no descriptor.
    XEventQueue() = default;
    explicit XEventQueue(SDL_Window* window);

    // The connection's descriptor, or -1.
    int descriptor() const { return descriptor_; }
    // Makes no system call.
    bool hasQueuedEvents() const;

private:
    void* display_ = nullptr;  // Xlib's Display
    int descriptor_ = -1;
};
