#include "SDLDisplay.h"

#include "DesktopGestures.h"
#include "XErrors.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"
#include "ui/PresentationRegistry.h"
#include "ui/ScrollView.h"
#include "ui/TextInputView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The mouse is one pointer; fingers get their own ids above it.
constexpr uint64_t kMousePointerId = 0;

// The tick's pace while the views move by themselves: the display's refresh.
constexpr double kTickInterval = 1.0 / 60;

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
        else
            GLContext::clearCurrent();
    }
};

// Whether the current context reads pixels back as blue, green, red, alpha (the driver's own
// order for the window's framebuffer, so read without converting each pixel); a driver
// without the read format extension refuses the format.
bool readsBlueGreenRed()
{
    while (glGetError() != GL_NO_ERROR) {
    }
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixel);
    return glGetError() == GL_NO_ERROR;
}

// RGBA pixels become BGRA in place.
void swapRedAndBlue(uint8_t* pixels, size_t count)
{
    for (uint8_t* p = pixels; p != pixels + count * 4; p += 4)
        std::swap(p[0], p[2]);
}

// The frame pixels (rows counted from the top) that `shown` places in its box.
QuadBatch::PixelBox texelsIn(const ViewRenderer::FrameAsIs& shown)
{
    const QuadBatch::PixelBox& box = shown.box;
    const int f = shown.factor;
    return {(box.x0 - shown.x0) / f, (box.y0 - shown.y0) / f, (box.x1 - 1 - shown.x0) / f + 1, (box.y1 - 1 - shown.y0) / f + 1};
}

// Whether every pixel of `frame` (rows bottom first) in `texels` (rows from the top) is opaque:
// drawing would blend any other over what lies under the frame.
bool allOpaque(const FrameImage& frame, const QuadBatch::PixelBox& texels)
{
    for (int y = texels.y0; y < texels.y1; ++y) {
        const FrameImage::Pixel* row = &frame.pixel(0, frame.height - 1 - y);
        if (!std::all_of(row + texels.x0, row + texels.x1, [](const FrameImage::Pixel& p) { return p.a == 255; }))
            return false;
    }
    return true;
}

// `count` pixels from red, green, blue, alpha to the picture's blue, green, red, unused; the two
// never overlap, which lets the compiler turn the loop into vector code.
void toPictureOrder(const uint8_t* __restrict from, uint8_t* __restrict to, int count)
{
    for (int i = 0; i < count * 4; i += 4) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
        to[i + 3] = 255;
    }
}

// Copies `frame`'s pixels into the picture (`pictureWidth` pixels a row, top row first, blue,
// green, red, unused) where `shown` places them, each `shown.factor` times in both directions.
void copyFramePixels(const FrameImage& frame, const ViewRenderer::FrameAsIs& shown, uint8_t* picture, int pictureWidth)
{
    const QuadBatch::PixelBox& box = shown.box;
    const int factor = shown.factor;
    const size_t rowBytes = static_cast<size_t>(box.x1 - box.x0) * 4;
    const auto pictureRow = [&](int y) { return picture + (static_cast<size_t>(y) * pictureWidth + box.x0) * 4; };
    for (int y = box.y0; y < box.y1; ++y) {
        // The window rows a frame row covers after its first are copies of the first.
        if (y > box.y0 && (y - shown.y0) % factor != 0) {
            std::memcpy(pictureRow(y), pictureRow(y - 1), rowBytes);
            continue;
        }
        const FrameImage::Pixel* texel = &frame.pixel((box.x0 - shown.x0) / factor, frame.height - 1 - (y - shown.y0) / factor);
        uint8_t* out = pictureRow(y);
        if (factor == 1) {
            toPictureOrder(reinterpret_cast<const uint8_t*>(texel), out, box.x1 - box.x0);
            continue;
        }
        int repeat = (box.x0 - shown.x0) % factor;
        for (int x = box.x0; x < box.x1; ++x, out += 4) {
            out[0] = texel->b;
            out[1] = texel->g;
            out[2] = texel->r;
            out[3] = 255;
            if (++repeat == factor) {
                repeat = 0;
                ++texel;
            }
        }
    }
}

// The box of `next`'s pixels that differ from `last`'s (frame pixels, rows counted from the
// top), grown by a pixel for smoothing to pick up; the whole frame when the sizes differ;
// nothing when the frames are equal.
std::optional<Rect> changedTexels(const FrameImage& next, const FrameImage& last)
{
    if (next.width != last.width || next.height != last.height)
        return RectMake(0, 0, next.width, next.height);
    const size_t width = static_cast<size_t>(next.width);
    const auto row = [&](const FrameImage& image, int y) { return image.pixels.data() + width * static_cast<size_t>(y); };
    const auto rowDiffers = [&](int y) { return std::memcmp(row(next, y), row(last, y), width * sizeof(FrameImage::Pixel)) != 0; };
    int bottom = 0;
    while (bottom < next.height && !rowDiffers(bottom))
        ++bottom;
    if (bottom == next.height)
        return std::nullopt;
    int top = next.height - 1;
    while (!rowDiffers(top))
        --top;
    int left = next.width, right = -1;
    // Each row only needs looking at where it could still widen the box.
    for (int y = bottom; y <= top; ++y) {
        const FrameImage::Pixel* a = row(next, y);
        const FrameImage::Pixel* b = row(last, y);
        for (int x = 0; x < left; ++x) {
            if (!(a[x] == b[x])) {
                left = x;
                break;
            }
        }
        for (int x = next.width - 1; x > right; --x) {
            if (!(a[x] == b[x])) {
                right = x;
                break;
            }
        }
    }
    const int x0 = std::max(0, left - 1), x1 = std::min(next.width, right + 2);
    const int y0 = std::max(0, next.height - 2 - top), y1 = std::min(next.height, next.height + 1 - bottom);
    return RectMake(x0, y0, x1 - x0, y1 - y0);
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

// The zoom scroll view (one whose limits are open) around `view`, or null: the one a pinch
// would zoom and pan.
ScrollView* zoomingScrollView(View* view)
{
    for (; view; view = view->superview()) {
        if (view->viewKind() != ViewKind::ScrollView)
            continue;
        auto* scrollView = static_cast<ScrollView*>(view);
        if (scrollView->maximumZoomScale() > scrollView->minimumZoomScale())
            return scrollView;
    }
    return nullptr;
}

// The nearest scroll view around `view` that a finger would scroll up and down: scrolling on, not
// paged, its content taller than it.
ScrollView* verticallyScrollingView(View* view)
{
    for (; view; view = view->superview()) {
        if (view->viewKind() != ViewKind::ScrollView)
            continue;
        auto* scrollView = static_cast<ScrollView*>(view);
        if (scrollView->isScrollEnabled() && !scrollView->isPagingEnabled() &&
            scrollView->contentSize().height > scrollView->bounds().size.height)
            return scrollView;
    }
    return nullptr;
}

} // namespace

LMRef<SDLDisplay> SDLDisplay::open(const std::string& title, Size canvasSize, int magnification)
{
    if (magnification < 0 || canvasSize.width <= 0 || canvasSize.height <= 0) {
        lmLog("Window: bad canvas %gx%g or magnification %d", canvasSize.width, canvasSize.height, magnification);
        return nullptr;
    }
    // The window's surface is the X server's shared-memory image, not a GL texture of SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Closing the window is a request its listener may turn down; only a signal quits outright,
    // and the program watches for those itself (SDL's handlers would queue the quit where the
    // sleeping loop does not look until the next window event).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An X error (focus set on a window minimised meanwhile, say) must not end the program.
    installXErrorHandler();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lmLog("Window: no video (%s)", SDL_GetError());
        return nullptr;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); !driverShowsWindows(driver)) {
        // The driver is named by SDL_VIDEODRIVER.
        lmLog("Window: no display server answers (video driver \"%s\")", lmLoggable(driver ? driver : "").c_str());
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
    SDLDisplay* tracker = display.get();
    display->touchTracker_ = PresentationRegistry::shared().addTouchTracker([tracker] { tracker->letGoOfPresses(); });
    return display;
}

bool SDLDisplay::createWindow(const std::string& title)
{
    pixelWidth_ = static_cast<int>(canvasSize_.width) * magnification_;
    pixelHeight_ = static_cast<int>(canvasSize_.height) * magnification_;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth_,
                               pixelHeight_, SDL_WINDOW_SHOWN);
    if (!window_) {
        lmLog("Window: cannot open a %dx%d window (%s)", pixelWidth_, pixelHeight_, SDL_GetError());
        return false;
    }
    eventQueue_ = XEventQueue(window_);
    glContext_ = GLContext::create();
    if (!glContext_)
        return false;
    bool ready = false;
    const SavedBinding saved;
    if (glContext_->makeCurrent())
        ready = setUpContext();
    saved.restore();
    return ready;
}

// Canvas points with y downwards, the top row in framebuffer row 0 so that the pixels read back
// go to the window's surface in order; premultiplied colours blended over what is there.
bool SDLDisplay::setUpContext()
{
    framebuffer_ = std::make_unique<OffscreenFramebuffer>(pixelWidth_, pixelHeight_);
    if (!framebuffer_->isComplete()) {
        lmLog("Window: no %dx%d framebuffer to draw the window in", pixelWidth_, pixelHeight_);
        return false;
    }
    presenter_ = XShmPresenter::create(window_, pixelWidth_, pixelHeight_);
    readBack_.resize(static_cast<size_t>(pixelWidth_) * pixelHeight_);
    if (presenter_) {
        readsBlueGreenRed_ = readsBlueGreenRed();
    } else {
        readBackSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(readBack_.data(), pixelWidth_, pixelHeight_, 32,
                                                              pixelWidth_ * 4, SDL_PIXELFORMAT_RGBA32);
        if (!readBackSurface_) {
            lmLog("Window: no surface for the window's pixels (%s)", SDL_GetError());
            return false;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, static_cast<GLfloat>(canvasSize_.width), 0, static_cast<GLfloat>(canvasSize_.height), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glClearColor(0, 0, 0, 1);
    return true;
}

SDLDisplay::~SDLDisplay()
{
    if (touchTracker_)
        PresentationRegistry::shared().removeTouchTracker(touchTracker_);
    detachFromRunLoop();
    // The textures and the framebuffer go with the context they were made in.
    if (glContext_) {
        withWindowContext([&] {
            renderer_.clear();
            frameTexture_ = GLTexture();
            framebuffer_.reset();
        });
    }
    glContext_ = nullptr;
    presenter_.reset();
    if (readBackSurface_)
        SDL_FreeSurface(readBackSurface_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

template <class Draw>
void SDLDisplay::withWindowContext(Draw&& draw)
{
    const SavedBinding saved;
    if (!glContext_->makeCurrent()) {
        lmLog("Window: cannot use the window's context (error 0x%x)", eglGetError());
        saved.restore();
        return;
    }
    draw();
    saved.restore();
}

void SDLDisplay::setRootWindow(Window* window)
{
    rootWindow_ = LMRef<Window>(window);
    VisibleChanges::note();
}

void SDLDisplay::presentFrame(const FrameImage& frame)
{
    // Nobody sees a hidden window; the frame after it is shown again compares with the last shown.
    if (frame.empty() || hidden_)
        return;
    // A still scene presents the same pixels every frame: nothing to upload, nothing to show.
    const std::optional<Rect> changed = changedTexels(frame, lastFrame_);
    if (!changed)
        return;
    // Only the changed rows (memory rows go bottom first) are copied and uploaded again.
    const bool sameSize = frame.width == lastFrame_.width && frame.height == lastFrame_.height;
    const int firstRow = sameSize ? frame.height - static_cast<int>(RectGetMaxY(*changed)) : 0;
    const int endRow = sameSize ? frame.height - static_cast<int>(RectGetMinY(*changed)) : frame.height;
    lastFrame_.resize(frame.width, frame.height);
    const size_t width = static_cast<size_t>(frame.width);
    std::copy(frame.pixels.begin() + static_cast<std::ptrdiff_t>(firstRow * width),
              frame.pixels.begin() + static_cast<std::ptrdiff_t>(endRow * width),
              lastFrame_.pixels.begin() + static_cast<std::ptrdiff_t>(firstRow * width));
    withWindowContext([&] {
        uploadFrame(frame, firstRow, endRow);
        redraw(false, &*changed);
    });
}

void SDLDisplay::uploadFrame(const FrameImage& frame, int firstRow, int endRow)
{
    const auto* pixels = reinterpret_cast<const uint8_t*>(frame.pixels.data());
    if (frameTexture_.width() == frame.width && frameTexture_.height() == frame.height) {
        frameTexture_.uploadRows(firstRow, endRow, pixels);
        return;
    }
    // Whole-factor magnification stays crisp; anything else is smoothed.
    const int windowWidth = static_cast<int>(canvasSize_.width) * magnification_;
    const bool smooth = windowWidth % frame.width != 0;
    frameTexture_.upload(frame.width, frame.height, pixels, smooth);
}

void SDLDisplay::redraw(bool force, const Rect* frameTexels)
{
    const ViewRenderer::Target target{canvasSize_, static_cast<double>(magnification_)};
    const double time = RunLoop::main()->now() - startTime_;
    builtChanges_ = VisibleChanges::count();
    const bool built = renderer_.build(rootWindow_.get(), frameTexture_, time, target);
    paceTick();
    if (!built && !force)
        return;
    QuadBatch::PixelBox area{0, 0, pixelWidth_, pixelHeight_};
    if (!force && frameTexels && renderer_.onlyLayerFrameChanged()) {
        if (showFrameAsIs(*frameTexels))
            return;
        const Size frameSize{static_cast<double>(lastFrame_.width), static_cast<double>(lastFrame_.height)};
        area = pixelBoxOf(renderer_.layerFrameArea(*frameTexels, frameSize));
    }
    if (area.x1 <= area.x0 || area.y1 <= area.y0)
        return;
    renderer_.draw(area);
    presentPixels(area);
}

QuadBatch::PixelBox SDLDisplay::pixelBoxOf(const Rect& canvasRect) const
{
    const auto pixels = [&](double points, int limit) {
        return std::clamp(static_cast<int>(points * magnification_), 0, limit);
    };
    return {pixels(std::floor(RectGetMinX(canvasRect)), pixelWidth_), pixels(std::floor(RectGetMinY(canvasRect)), pixelHeight_),
            pixels(std::ceil(RectGetMaxX(canvasRect)), pixelWidth_), pixels(std::ceil(RectGetMaxY(canvasRect)), pixelHeight_)};
}

void SDLDisplay::presentPixels(const QuadBatch::PixelBox& area)
{
    if (presenter_)
        presentShared(area);
    else
        presentOnSurface(area);
}

bool SDLDisplay::showFrameAsIs(const Rect& texels)
{
    if (!presenter_)
        return false;
    const Size frameSize{static_cast<double>(lastFrame_.width), static_cast<double>(lastFrame_.height)};
    const std::optional<ViewRenderer::FrameAsIs> shown = renderer_.layerFrameShownAsIs(texels, frameSize);
    if (!shown)
        return false;
    const QuadBatch::PixelBox& box = shown->box;
    if (box.x1 <= box.x0 || box.y1 <= box.y0)
        return true;
    if (!allOpaque(lastFrame_, texelsIn(*shown)))
        return false;
    presenter_->waitForServer();
    copyFramePixels(lastFrame_, *shown, presenter_->pixels(), pixelWidth_);
    presenter_->present(box.x0, box.y0, box.x1, box.y1);
    ++presentCount_;
    return true;
}

void SDLDisplay::presentShared(const QuadBatch::PixelBox& area)
{
    const int width = area.x1 - area.x0, rows = area.y1 - area.y0;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    presenter_->waitForServer();
    uint8_t* picture = presenter_->pixels();
    // Whole rows lie one after the other in the picture; a narrower box goes row by row.
    const bool wholeRows = width == pixelWidth_;
    uint8_t* read = wholeRows ? picture + static_cast<size_t>(area.y0) * rowBytes : reinterpret_cast<uint8_t*>(readBack_.data());
    glReadPixels(area.x0, area.y0, width, rows, readsBlueGreenRed_ ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, read);
    if (!readsBlueGreenRed_)
        swapRedAndBlue(read, static_cast<size_t>(rows) * width);
    if (!wholeRows) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(picture + (static_cast<size_t>(area.y0 + y) * pixelWidth_ + area.x0) * 4, read + y * rowBytes, rowBytes);
    }
    presenter_->present(area.x0, area.y0, area.x1, area.y1);
    ++presentCount_;
}

void SDLDisplay::presentOnSurface(const QuadBatch::PixelBox& area)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        lmLog("Window: no surface to show the window's pixels on (%s)", SDL_GetError());
        return;
    }
    const int rows = area.y1 - area.y0;
    glReadPixels(0, area.y0, pixelWidth_, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                 readBack_.data() + static_cast<size_t>(area.y0) * pixelWidth_);
    SDL_Rect band{0, area.y0, pixelWidth_, rows};
    SDL_Rect target = band;
    if (SDL_BlitSurface(readBackSurface_, &band, surface, &target) != 0 ||
        SDL_UpdateWindowSurfaceRects(window_, &band, 1) != 0) {
        lmLog("Window: cannot show the window's pixels (%s)", SDL_GetError());
        return;
    }
    ++presentCount_;
}

void SDLDisplay::showWholePicture()
{
    // The picture always holds everything the window shows.
    if (presenter_)
        presenter_->present(0, 0, pixelWidth_, pixelHeight_);
    else
        SDL_UpdateWindowSurface(window_);
}

void SDLDisplay::update()
{
    pumpEvents();
    if (!hidden_)
        withWindowContext([&] { redraw(false); });
}

void SDLDisplay::tick()
{
    pumpEvents();
    if (hidden_)
        return;
    // A tree built at the current count shows what it would show again, unless it moves by itself.
    // Taken as built even when the window's context fails, so that the loop does not ask again
    // at once.
    const std::optional<uint64_t> built = std::exchange(builtChanges_, VisibleChanges::count());
    if (built != builtChanges_ || renderer_.animates())
        withWindowContext([&] { redraw(false); });
}

bool SDLDisplay::needsTick() const
{
    return eventQueue_.hasQueuedEvents() || (!hidden_ && builtChanges_ != VisibleChanges::count());
}

void SDLDisplay::paceTick()
{
    if (!tick_ || !eventSource_)
        return;
    if (hidden_ || !renderer_.animates())
        tick_->setFireDate(std::numeric_limits<double>::infinity());
    else if (std::isinf(tick_->fireDate()))
        tick_->setFireDate(runLoop_->now() + kTickInterval);
}

void SDLDisplay::attachToRunLoop(RunLoop& runLoop)
{
    detachFromRunLoop();
    runLoop_ = LMRef<RunLoop>(&runLoop);
    startTime_ = runLoop.now();
    tick_ = runLoop.scheduleTimer(kTickInterval, true, [this](Timer&) { tick(); });
    tick_->setCountsAsVisibleChange(false);
    if (eventQueue_.descriptor() >= 0)
        eventSource_ = runLoop.addSource(eventQueue_.descriptor(), [this] { return needsTick(); }, [this] { tick(); });
}

void SDLDisplay::detachFromRunLoop()
{
    if (tick_)
        tick_->invalidate();
    tick_ = nullptr;
    if (eventSource_)
        runLoop_->removeSource(std::exchange(eventSource_, 0));
    runLoop_ = nullptr;
}

FrameImage SDLDisplay::screenshot()
{
    withWindowContext([&] { redraw(false); });
    FrameImage image;
    const uint8_t* pixels = nullptr;
    int pitch = pixelWidth_ * 4;
    uint32_t format = SDL_PIXELFORMAT_RGB888;  // the shared picture: blue, green, red, unused
    if (presenter_) {
        presenter_->waitForServer();
        pixels = presenter_->pixels();
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        pixels = static_cast<const uint8_t*>(surface->pixels);
        pitch = surface->pitch;
        format = surface->format->format;
    }
    if (!pixels)
        return image;
    image.resize(pixelWidth_, pixelHeight_);
    // The window's rows go top first; the image's bottom first.
    for (int y = 0; y < pixelHeight_; ++y) {
        FrameImage::Pixel* target = &image.pixels[static_cast<size_t>(pixelHeight_ - 1 - y) * pixelWidth_];
        SDL_ConvertPixels(pixelWidth_, 1, format, pixels + static_cast<size_t>(y) * pitch, pitch,
                          SDL_PIXELFORMAT_RGBA32, target, pixelWidth_ * 4);
    }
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
    const PointerEvent event{phase, id, location, timestamp, taps};
    QuestionPanel& panel = renderer_.panel();
    if (panel.update(canvasSize_)) {
        panel.handlePointer(event);
        return;
    }
    if (pressBarButton(event))
        return;
    if (rootWindow_) {
        LMRef<Window> keep = rootWindow_;
        keep->sendPointerEvent(event);
        return;
    }
    deliverPointer(event);
}

bool SDLDisplay::pressBarButton(const PointerEvent& event)
{
    using Phase = PointerEvent::Phase;
    if (event.phase == Phase::Began && !barPressed_) {
        const ViewRenderer::BarButton* pressed = renderer_.barButtonAt(event.location);
        if (!pressed)
            return false;
        barPressed_ = *pressed;
        barPointer_ = event.id;
        return true;
    }
    if (!barPressed_ || event.id != barPointer_)
        return false;
    if (event.phase == Phase::Ended || event.phase == Phase::Cancelled) {
        const ViewRenderer::BarButton pressed = std::move(*barPressed_);
        barPressed_.reset();
        const ViewRenderer::BarButton* released = renderer_.barButtonAt(event.location);
        if (event.phase != Phase::Ended || !released || released->navigation != pressed.navigation ||
            released->item != pressed.item)
            return true;
        if (pressed.item)
            pressed.item->press();
        else
            pressed.navigation->popViewController(true);
    }
    return true;
}

void SDLDisplay::wheel(int notches, Point point, double timestamp)
{
    if (!rootWindow_ || renderer_.panel().isShown())
        return;
    View* hit = rootWindow_->hitTest(point);
    if (ScrollView* scrollView = zoomingScrollView(hit)) {
        scrollView->zoomAboutPoint(scrollView->zoomScale() * std::pow(kWheelZoomStep, notches),
                                   scrollView->convertPointFromView(point, nullptr));
        return;
    }
    if (ScrollView* scrollView = verticallyScrollingView(hit)) {
        scrollView->panContentBy({0, notches * kWheelScrollStep});
        return;
    }
    if (hit && hit->viewKind() == ViewKind::GLLayer && !mouseDown_)
        wheelPinch_.turn(notches, point, timestamp);
}

void SDLDisplay::startPan(Point point)
{
    if (!rootWindow_ || renderer_.panel().isShown())
        return;
    panned_ = LMRef<ScrollView>(zoomingScrollView(rootWindow_->hitTest(point)));
    panPoint_ = point;
}

void SDLDisplay::pan(Point point)
{
    // In the scroll view's own points (the views around it may scale it), before it moves.
    const Point from = panned_->convertPointFromView(panPoint_, nullptr);
    const Point to = panned_->convertPointFromView(point, nullptr);
    panPoint_ = point;
    panned_->panContentBy({to.x - from.x, to.y - from.y});
}

void SDLDisplay::typeText(const char* text)
{
    // An alert or sheet on screen is modal: the field under it waits.
    if (renderer_.panel().update(canvasSize_))
        return;
    Responder* focus = Responder::firstResponder();
    if (TextInputView* input = focus ? focus->textInput() : nullptr)
        input->insertText(text);
}

void SDLDisplay::handleKey(int key)
{
    QuestionPanel& panel = renderer_.panel();
    if (panel.update(canvasSize_)) {
        if (key == SDLK_ESCAPE)
            panel.cancel();
        return;
    }
    if (key == SDLK_ESCAPE) {
        // Held: the screen's answer may let its presenter release it.
        if (const LMRef<ViewController> screen(frontScreen()); screen)
            screen->escapeKeyPressed();
        return;
    }
    Responder* focus = Responder::firstResponder();
    TextInputView* input = focus ? focus->textInput() : nullptr;
    if (!input)
        return;
    if (key == SDLK_BACKSPACE)
        input->deleteBackward();
    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        input->returnKey();
}

ViewController* SDLDisplay::frontScreen() const
{
    if (!rootWindow_)
        return nullptr;
    const auto& views = rootWindow_->subviews();
    // A presented screen's view goes on top of the window, over the screen that presents it.
    for (auto view = views.rbegin(); view != views.rend(); ++view)
        if (ViewController* screen = (*view)->viewController(); screen && !(*view)->isHidden())
            return screen;
    return nullptr;
}

void SDLDisplay::cancelMouse(double timestamp)
{
    panned_ = nullptr;
    if (!mouseDown_)
        return;
    mouseDown_ = false;
    pointer(PointerEvent::Phase::Cancelled, kMousePointerId, {}, timestamp);
}

void SDLDisplay::letGoOfPresses()
{
    barPressed_.reset();
    panned_ = nullptr;
    wheelPinch_.forget();
}

void SDLDisplay::handleWindowEvent(uint8_t what, double timestamp)
{
    switch (what) {
    case SDL_WINDOWEVENT_CLOSE:
        requestClose();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        cancelMouse(timestamp);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        showWholePicture();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        setHidden(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        setHidden(false);
        break;
    default:
        break;
    }
}

// A window manager reports a minimised window as unmapped, as iconic, or both, in either order:
// only the change between seen and unseen counts.
void SDLDisplay::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    // The engine's frames were not shown meanwhile: the next one draws and shows again.
    VisibleChanges::note();
    if (hidden_)
        paceTick();
    else
        withWindowContext([&] { redraw(true); });
    // A copy: the call may replace the listener.
    const std::function<void()> tell = hidden_ ? windowListener_.hidden : windowListener_.shown;
    if (tell)
        tell();
}

void SDLDisplay::requestClose()
{
    if (const std::function<void()> ask = windowListener_.closeRequested)
        ask();
    else
        close();
}

void SDLDisplay::handleEvent(const SDL_Event& event)
{
    VisibleChanges::note();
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
        handleWindowEvent(event.window.event, seconds);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_RIGHT && event.button.which != SDL_TOUCH_MOUSEID) {
            startPan(mousePoint(event.button.x, event.button.y));
            break;
        }
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || mouseDown_)
            break;
        wheelPinch_.lift();
        mouseDown_ = true;
        pointer(Phase::Began, kMousePointerId, mousePoint(event.button.x, event.button.y), seconds, event.button.clicks);
        break;
    case SDL_MOUSEMOTION:
        if (panned_ && event.motion.which != SDL_TOUCH_MOUSEID)
            pan(mousePoint(event.motion.x, event.motion.y));
        if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
            pointer(Phase::Moved, kMousePointerId, mousePoint(event.motion.x, event.motion.y), seconds);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_RIGHT)
            panned_ = nullptr;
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
    case SDL_MOUSEWHEEL:
        wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y,
              mousePoint(event.wheel.mouseX, event.wheel.mouseY), seconds);
        break;
    case SDL_TEXTINPUT:
        typeText(event.text.text);
        break;
    case SDL_KEYDOWN:
        handleKey(event.key.keysym.sym);
        break;
    default:
        break;
    }
}
