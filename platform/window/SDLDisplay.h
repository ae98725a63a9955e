#pragma once
// A real window (SDL2 on X11, also under Xvfb). It draws with its own OpenGL ES 1.1 context into
// an off-screen framebuffer and reads the pixels back into a picture the X server reads through
// shared memory (XShmPresenter; where the server cannot, into SDL's window surface): a software
// GL driver's own buffer swap goes through the socket and cost ten times the frame. It shows the engine's frames magnified by a
// whole factor, and over and around them the view tree of its
// root window (see ViewRenderer); the mouse, the wheel and the touch screen become the touches
// and gestures of DesktopGestures.h, hit-tested through that tree, and the keyboard types into
// the text input that has focus; Escape answers the alert or sheet on screen (see QuestionPanel::cancel), or with none the
// frontmost screen (see ViewController::escapeKeyPressed). Without a root window the frame fills the window and pointer
// events go straight to the listener.

#include "DisplayBackend.h"
#include "FrameImage.h"
#include "GLTexture.h"
#include "ViewRenderer.h"
#include "WheelPinch.h"
#include "XEventQueue.h"
#include "XShmPresenter.h"
#include "foundation/RunLoop.h"
#include "gl/GLContext.h"
#include "gl/OffscreenFramebuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;
class ScrollView;
class ViewController;
class Window;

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

    // The view tree shown over the frames and hit-tested by pointer events (retained; null: none).
    void setRootWindow(Window* window);
    Window* rootWindow() const { return rootWindow_.get(); }

    // Takes the frame and redraws the window when anything it shows changed (a frame equal to
    // the last one costs a comparison). The caller's current context stays current.
    void presentFrame(const FrameImage& frame) override;

    // What the window tells its owner besides pointer input (see DesktopLifeCycle).
    struct WindowListener {
        // Minimised or hidden, and shown again; the window draws nothing in between.
        std::function<void()> hidden;
        std::function<void()> shown;
        // The user asked to close the window: the listener calls `close` to let it go, at once
        // or later. Without one the window closes at once.
        std::function<void()> closeRequested;
    };
    void setWindowListener(WindowListener listener) { windowListener_ = std::move(listener); }
    bool isHidden() const { return hidden_; }

    // Handles the window's pending events. Answers false once the window was closed (or the
    // process was asked to end).
    bool pumpEvents();
    bool quitRequested() const { return quitRequested_; }
    void close() { quitRequested_ = true; }
    // Pumps events, builds the view tree again and redraws what changed, whatever happened since
    // the last redraw (for callers that changed views directly).
    void update();
    // The platform's own tick, which keeps the window alive while the engine draws nothing (a
    // modal screen, a sheet, a stopped director): pumps events, and redraws only when something
    // that may show changed since the last redraw (VisibleChanges.h) or the views move by
    // themselves, so that it costs next to nothing while nothing happens.
    void tick();
    // Runs `tick` on `runLoop` until the window goes: when the server sends events, after a turn
    // that changed what may show, and 60 times a second while the views move by themselves. The
    // loop sleeps on the window's connection otherwise, so a still or hidden window wakes it for
    // nothing. (Without an X11 connection to sleep on, the tick runs 60 times a second.)
    void attachToRunLoop(RunLoop& runLoop);

    // What the window shows, brought up to date and read from its surface (window pixels, bottom
    // row first).
    FrameImage screenshot();

    // The alert or sheet on top as the window lays it out (tests find its buttons there).
    const QuestionPanel& questionPanel() const { return renderer_.panel(); }
    // Texts rasterised so far (each one a texture made again because its text changed).
    size_t textRasterisations() const { return renderer_.textures().textRasterisations(); }
    // Pictures drawn so far that needed new texture storage.
    size_t imageStorageAllocations() const { return renderer_.textures().imageStorageAllocations(); }

    // Redraws that reached the screen so far.
    uint64_t presentCount() const { return presentCount_; }

private:
    SDLDisplay() = default;
    ~SDLDisplay() override;

    bool createWindow(const std::string& title);
    bool setUpContext();
    // Builds the drawing list; draws and presents only when it changed (or `force`). When only
    // the GL frame changed, in `frameTexels` (frame pixels, rows from the top), only the part
    // of the window that shows them is drawn and presented.
    void redraw(bool force, const Rect* frameTexels = nullptr);
    // Whether a tick has something to do before the run loop sleeps: events already off the
    // connection, or a change since the last redraw of a window on screen.
    bool needsTick() const;
    // Keeps the tick timer running only while the views on screen move by themselves.
    void paceTick();
    void detachFromRunLoop();
    QuadBatch::PixelBox pixelBoxOf(const Rect& canvasRect) const;
    // Shows the frame's changed pixels `texels` by copying them into the shared picture, where
    // drawing would leave them as they are (opaque, nothing over them); answers false when it
    // cannot.
    bool showFrameAsIs(const Rect& texels);
    // Reads the framebuffer's pixels in `area` back and shows them.
    void presentPixels(const QuadBatch::PixelBox& area);
    // Through the shared-memory picture (only `area`: the framebuffer outside it may be older
    // than the picture); through SDL's window surface (whole rows).
    void presentShared(const QuadBatch::PixelBox& area);
    void presentOnSurface(const QuadBatch::PixelBox& area);
    // Shows the whole picture again (the server lost what the window showed).
    void showWholePicture();
    // Uploads the frame's rows [firstRow, endRow) (memory rows), or all of it when the texture
    // holds a picture of another size.
    void uploadFrame(const FrameImage& frame, int firstRow, int endRow);
    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(uint8_t what, double timestamp);
    void setHidden(bool hidden);
    void requestClose();
    void pointer(PointerEvent::Phase phase, uint64_t id, Point location, double timestamp, int taps = 1);
    void cancelMouse(double timestamp);
    // An alert or sheet came on screen: a bar button held, the right button's pan and the
    // wheel's pinch let go (the root window cancels its own touches).
    void letGoOfPresses();
    // Takes the presses of a navigation bar's buttons (answers true for those): a press released
    // over the same button runs its item, or goes back a screen for the back button.
    bool pressBarButton(const PointerEvent& event);
    // The wheel zooms the zoom scroll view under the mouse about it, or pinches the GL view.
    void wheel(int notches, Point point, double timestamp);
    // The right button drags the content of the zoom scroll view under the mouse.
    void startPan(Point point);
    void pan(Point point);
    void handleKey(int key);
    // The screen whose view is frontmost in the root window; null when none is shown.
    ViewController* frontScreen() const;
    void typeText(const char* text);

    // Runs `draw` with the window's context current, then gives the caller its context back.
    template <class Draw>
    void withWindowContext(Draw&& draw);

    Size canvasSize_;
    int magnification_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    SDL_Window* window_ = nullptr;
    LMRef<GLContext> glContext_;
    std::unique_ptr<OffscreenFramebuffer> framebuffer_;
    std::unique_ptr<XShmPresenter> presenter_;
    bool readsBlueGreenRed_ = false;          // the driver reads pixels back in the picture's order
    std::vector<uint32_t> readBack_;         // the framebuffer's pixels read back, top row first
    SDL_Surface* readBackSurface_ = nullptr;  // wraps readBack_ for blitting to the window
    GLTexture frameTexture_;
    FrameImage lastFrame_;
    ViewRenderer renderer_;
    LMRef<Window> rootWindow_;
    XEventQueue eventQueue_;
    LMRef<RunLoop> runLoop_;
    LMRef<Timer> tick_;
    uint64_t eventSource_ = 0;  // the run loop's id of the connection; 0: not watched
    std::optional<ViewRenderer::BarButton> barPressed_;
    uint64_t barPointer_ = 0;
    double startTime_ = 0;
    uint64_t presentCount_ = 0;
    std::optional<uint64_t> builtChanges_;  // VisibleChanges' count at the last build of the tree
    WindowListener windowListener_;
    bool mouseDown_ = false;
    WheelPinch wheelPinch_{[this](PointerEvent::Phase phase, uint64_t id, Point location, double timestamp) {
        pointer(phase, id, location, timestamp);
    }};
    LMRef<ScrollView> panned_;
    Point panPoint_;
    uint64_t touchTracker_ = 0;  // the presentation registry's id of letGoOfPresses
    bool hidden_ = false;
    bool quitRequested_ = false;
};
