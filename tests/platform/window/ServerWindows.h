#pragma once
// What a window manager does to a program's top-level window, done on a connection of the test's
// own (kept apart from the platform's headers: Xlib's names clash with them). The window is the
// top-level one of the given size; each call answers false when there is none.

#include <memory>

enum class Iconify {
    Unmap,       // the window is unmapped
    MarkHidden,  // _NET_WM_STATE gains _NET_WM_STATE_HIDDEN, the window stays mapped
    Both,        // marked hidden, then unmapped
};

bool minimiseServerWindow(int width, int height, Iconify how);
// Whether the window is there and mapped (shown).
bool serverWindowMapped(int width, int height);
// Undoes the minimising: maps the window and clears the mark.
bool restoreServerWindow(int width, int height);
// The close button of the title bar: a WM_DELETE_WINDOW message to the window.
bool askServerWindowToClose(int width, int height);

// Where in a program's start-up a test minimises its window, as the X server shows it.
enum class StartStep {
    Made,     // the window exists, not yet mapped
    Mapping,  // mapped, before the program has heard so: a program that then sets the focus on it
              // (SDL does when no window manager runs) finds it unmapped again
    Mapped,   // seen mapped: the program may or may not have set the focus yet
    Focused,  // the window took the focus (as a rule before the program's first picture)
};

// Watches the display for the top-level window of the given size and minimises it (Iconify::Both)
// at one step of its start-up. Made before the program starts. For Mapping the watch stands
// between the program's map request and the map as a window manager would (without announcing
// one, so the program still sees none), maps the window and unmaps it again while no other client
// is served.
class StartWatch {
public:
    StartWatch(int width, int height, StartStep step);
    ~StartWatch();
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    // False when the display has no room for the watch (a window manager runs for Mapping).
    bool ready() const { return ready_; }
    // Waits for the step, at most the hang limit, and minimises the window there. False when the
    // step did not come.
    bool minimiseAtStep();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool ready_ = false;
};
