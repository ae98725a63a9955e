#include "SDLDisplay.h"

#include "Log.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>

#include <algorithm>

namespace {

// The mouse is one pointer; fingers get their own ids above it.
constexpr uint64_t kMousePointerId = 0;

int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result *= 2;
    return result;
}

// The calling thread's EGL binding, put back after the window's context has been used.
struct SavedBinding {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    EGLContext context = eglGetCurrentContext();

    void restore() const
    {
        if (context != EGL_NO_CONTEXT)
            eglMakeCurrent(display, draw, read, context);
    }
};

const GLfloat kQuadVertices[] = {0, 0, 1, 0, 0, 1, 1, 1};

// Closing the last window terminates the window's EGL display, which unloads the GL driver
// unless another display still holds it, orphaning what the driver keeps for the process. The
// engine's display is initialised once and kept for the process: making one context brings it
// up, so the driver stays loaded whatever order windows and engine contexts come in.
void holdGLDriverForTheProcess()
{
    static const bool held = static_cast<bool>(GLContext::create());
    (void)held;
}

// SDL falls back to drivers that show nothing ("offscreen", "dummy") when no display server
// answers; only drivers that put a window on a screen count.
bool driverShowsWindows(const char* driver)
{
    const std::string name = driver ? driver : "";
    return name == "x11" || name == "wayland";
}

// The largest whole factor at which the canvas fits the display's usable area, at least 1.
int fittingMagnification(Size canvasSize)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    const int byWidth = static_cast<int>(usable.w / canvasSize.width);
    const int byHeight = static_cast<int>(usable.h / canvasSize.height);
    return std::max(1, std::min(byWidth, byHeight));
}

} // namespace

LMRef<SDLDisplay> SDLDisplay::open(const std::string& title, Size canvasSize, int magnification)
{
    if (magnification < 0 || canvasSize.width <= 0 || canvasSize.height <= 0) {
        lmLog("Window: bad canvas %gx%g or magnification %d", canvasSize.width, canvasSize.height, magnification);
        return nullptr;
    }
    holdGLDriverForTheProcess();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lmLog("Window: no video (%s)", SDL_GetError());
        return nullptr;
    }
    if (!driverShowsWindows(SDL_GetCurrentVideoDriver())) {
        lmLog("Window: no display server answers (video driver \"%s\")", SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (magnification == kFitToDisplay)
        magnification = fittingMagnification(canvasSize);
    LMRef<SDLDisplay> display = LMRef<SDLDisplay>::adopt(new SDLDisplay);
    display->canvasSize_ = canvasSize;
    display->magnification_ = magnification;
    if (!display->createWindow(title))
        return nullptr;
    return display;
}

bool SDLDisplay::createWindow(const std::string& title)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int width = static_cast<int>(canvasSize_.width) * magnification_;
    const int height = static_cast<int>(canvasSize_.height) * magnification_;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window_) {
        lmLog("Window: cannot open a %dx%d window (%s)", width, height, SDL_GetError());
        return false;
    }
    const SavedBinding saved;
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        lmLog("Window: no OpenGL ES 1.1 context for the window (%s)", SDL_GetError());
        saved.restore();
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    int drawableWidth = width;
    int drawableHeight = height;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // SDL must forget its binding, or it would skip the next make-current as redundant.
    SDL_GL_MakeCurrent(window_, nullptr);
    saved.restore();
    return true;
}

SDLDisplay::~SDLDisplay()
{
    if (glContext_) {
        const SavedBinding saved;
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(glContext_);
        saved.restore();
    }
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

template <class Draw>
void SDLDisplay::withWindowContext(Draw&& draw)
{
    const SavedBinding saved;
    if (SDL_GL_MakeCurrent(window_, glContext_) != 0) {
        lmLog("Window: cannot use the window's context (%s)", SDL_GetError());
        return;
    }
    draw();
    SDL_GL_MakeCurrent(window_, nullptr);
    saved.restore();
}

void SDLDisplay::presentFrame(const FrameImage& frame)
{
    if (frame.empty())
        return;
    withWindowContext([&] {
        uploadFrame(frame);
        drawFrameTexture();
        SDL_GL_SwapWindow(window_);
    });
}

void SDLDisplay::uploadFrame(const FrameImage& frame)
{
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (frame.width > textureWidth_ || frame.height > textureHeight_) {
        // Power-of-two storage works on every ES 1.1 driver; the frame fills its lower-left part.
        textureWidth_ = nextPowerOfTwo(frame.width);
        textureHeight_ = nextPowerOfTwo(frame.height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth_, textureHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    if (frame.width != frameWidth_ || frame.height != frameHeight_) {
        frameWidth_ = frame.width;
        frameHeight_ = frame.height;
        int windowWidth = 0;
        SDL_GL_GetDrawableSize(window_, &windowWidth, nullptr);
        // Whole-factor magnification stays crisp; anything else is smoothed.
        const GLint filter = windowWidth % frameWidth_ == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
}

void SDLDisplay::drawFrameTexture()
{
    glClear(GL_COLOR_BUFFER_BIT);
    if (frameWidth_ == 0)
        return;
    const GLfloat u = static_cast<GLfloat>(frameWidth_) / textureWidth_;
    const GLfloat v = static_cast<GLfloat>(frameHeight_) / textureHeight_;
    const GLfloat texCoords[] = {0, 0, u, 0, 0, v, u, v};
    glBindTexture(GL_TEXTURE_2D, texture_);
    glVertexPointer(2, GL_FLOAT, 0, kQuadVertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

FrameImage SDLDisplay::screenshot()
{
    FrameImage image;
    withWindowContext([&] {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        image.resize(width, height);
        drawFrameTexture();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    });
    return image;
}

bool SDLDisplay::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    return !quitRequested_;
}

void SDLDisplay::pointer(PointerEvent::Phase phase, uint64_t id, Point location, double timestamp, int taps)
{
    deliverPointer(PointerEvent{phase, id, location, timestamp, taps});
}

void SDLDisplay::cancelMouse(double timestamp)
{
    if (!mouseDown_)
        return;
    mouseDown_ = false;
    pointer(PointerEvent::Phase::Cancelled, kMousePointerId, {}, timestamp);
}

void SDLDisplay::handleEvent(const SDL_Event& event)
{
    using Phase = PointerEvent::Phase;
    const double seconds = event.common.timestamp / 1000.0;
    const auto mousePoint = [&](int x, int y) { return Point{double(x) / magnification_, double(y) / magnification_}; };
    const auto fingerPoint = [&](float x, float y) { return Point{x * canvasSize_.width, y * canvasSize_.height}; };
    const auto fingerId = [](SDL_FingerID finger) { return static_cast<uint64_t>(finger) + 1; };

    switch (event.type) {
    case SDL_QUIT:
        quitRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            quitRequested_ = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            cancelMouse(seconds);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || mouseDown_)
            break;
        mouseDown_ = true;
        pointer(Phase::Began, kMousePointerId, mousePoint(event.button.x, event.button.y), seconds, event.button.clicks);
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
            pointer(Phase::Moved, kMousePointerId, mousePoint(event.motion.x, event.motion.y), seconds);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || !mouseDown_)
            break;
        mouseDown_ = false;
        pointer(Phase::Ended, kMousePointerId, mousePoint(event.button.x, event.button.y), seconds, event.button.clicks);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            break;
        const Phase phase = event.type == SDL_FINGERDOWN ? Phase::Began
                            : event.type == SDL_FINGERUP ? Phase::Ended
                                                         : Phase::Moved;
        pointer(phase, fingerId(event.tfinger.fingerId), fingerPoint(event.tfinger.x, event.tfinger.y), seconds);
        break;
    }
    default:
        break;
    }
}
