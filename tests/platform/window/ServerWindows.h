#pragma once
// What a window manager does to a program's top-level window, done on a connection of the test's
// own (kept apart from the platform's headers: Xlib's names clash with them). The window is the
// top-level one of the given size; each call answers false when there is none.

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
