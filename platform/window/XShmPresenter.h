#pragma once
// Shows a window's pixels through the X server's shared memory, on an X connection of its own,
// without waiting for the server after each update: a put is only flushed, and the next write
// into the shared picture first waits for the server's note that it has read the last put (by
// then long arrived). SDL's window surface waits for a round trip after every update instead.

#include <cstdint>
#include <memory>

struct SDL_Window;

class XShmPresenter {
public:
    // Null, with a log line, when the window is not an X11 one or the server offers no shared
    // memory for a picture of 4 bytes a pixel (a remote display, another visual): the caller then
    // shows its pixels another way.
    static std::unique_ptr<XShmPresenter> create(SDL_Window* window, int width, int height);
    ~XShmPresenter();
    XShmPresenter(const XShmPresenter&) = delete;
    XShmPresenter& operator=(const XShmPresenter&) = delete;

    // The window's picture: rows top first, width x 4 bytes each, bytes blue, green, red and
    // one unused. Write only after waitForServer().
    uint8_t* pixels() const;
    // Waits until the server has read the picture for the last put, if it has not yet.
    void waitForServer();
    // Sends the picture's pixels from (x0, y0) up to but not including (x1, y1) to the window.
    void present(int x0, int y0, int x1, int y1);

private:
    struct Connection;
    explicit XShmPresenter(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    bool putPending_ = false;
};
