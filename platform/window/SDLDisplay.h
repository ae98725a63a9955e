#pragma once
// A real window (SDL2 on X11, also under Xvfb) with its own OpenGL ES 1.1 context. Each present
// copies the engine's frame into the window, magnified by a whole factor, and swaps; the mouse
// and touch screen become pointer events.

#include "DisplayBackend.h"

#include <string>

struct SDL_Window;
union SDL_Event;

class SDLDisplay : public DisplayBackend {
public:
    // Asks `open` for the largest whole magnification that fits the display's usable area.
    static constexpr int kFitToDisplay = 0;

    // Opens a window of canvasSize points, each point shown as magnification x magnification
    // window pixels (the engine's content scale is not affected). Null with a log line when no
    // window can be opened (no display server, only SDL's invisible drivers, no GL ES 1.1).
    static LMRef<SDLDisplay> open(const std::string& title, Size canvasSize, int magnification = 1);

    Size canvasSize() const override { return canvasSize_; }
    int magnification() const { return magnification_; }

    // Copies the frame into the window (scaled to the canvas) and swaps. The caller's current
    // context stays current.
    void presentFrame(const FrameImage& frame) override;

    // Handles the window's pending events; pointer events go to the listener. Answers false once
    // the user has asked to close the window.
    bool pumpEvents();
    bool quitRequested() const { return quitRequested_; }

    // What the window shows, read from its framebuffer (window pixels, bottom row first).
    FrameImage screenshot();

private:
    SDLDisplay() = default;
    ~SDLDisplay() override;

    bool createWindow(const std::string& title);
    void drawFrameTexture();
    void uploadFrame(const FrameImage& frame);
    void handleEvent(const SDL_Event& event);
    void pointer(PointerEvent::Phase phase, uint64_t id, Point location, double timestamp, int taps = 1);
    void cancelMouse(double timestamp);

    // Runs `draw` with the window's context current, then gives the caller its context back.
    template <class Draw>
    void withWindowContext(Draw&& draw);

    Size canvasSize_;
    int magnification_ = 1;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    unsigned texture_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool mouseDown_ = false;
    bool quitRequested_ = false;
};
