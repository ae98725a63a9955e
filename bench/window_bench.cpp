// The cost of showing the engine in a window: the same scene (a gradient and a turning square on
// a 320 x 480 view) under a view tree of 30 views, drawn headless and in a window under Xvfb
// (started here when DISPLAY is not set), in turns. Prints the time per frame of both and their
// ratio, then the process's share of a core while the windowed program runs in real time at 60
// frames a second, with the square turning and with the scene still (idle), and its thread
// count. The window shows the frame through the X server's shared memory and redraws only what
// changed; a still scene draws nothing at all.
//
//   window_bench [--frames N] [--seconds S]

#include "Median.h"
#include "../tests/platform/window/XServer.h"

#include "actions/LMRepeatForever.h"
#include "actions/LMRotateActions.h"
#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMLayerGradient.h"
#include "scenes/LMScene.h"
#include "touch/LMTouchDispatcher.h"

#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "gl/GLContext.h"
#include "ui/Button.h"
#include "ui/GLLayerView.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/Window.h"
#include "window/HeadlessDisplay.h"
#include "window/SDLDisplay.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr Size kScreen{320, 480};
constexpr double kFrameInterval = 1.0 / 60;
constexpr int kWarmUpFrames = 20;
constexpr int kTurns = 6;

LMRef<LMScene> scene(bool turning)
{
    LMRef<LMScene> scene = LMScene::node();
    scene->addChild(LMLayerGradient::layerWithColor({240, 236, 226, 255}, {170, 160, 150, 255}).get());
    LMRef<LMLayerColor> square = LMLayerColor::layerWithColor({60, 60, 70, 255}, 120, 120);
    square->setPosition({kScreen.width / 2 - 60, kScreen.height / 2 - 60});
    if (turning)
        square->runAction(LMRepeatForever::actionWithAction(LMRotateBy::actionWithDuration(4, 360).get()).get());
    scene->addChild(square.get());
    return scene;
}

// The window, the GL view and 28 views over it: a bar of buttons, labels and controls.
LMRef<Window> viewTree(EAGLLayer* layer)
{
    LMRef<Window> window = Window::windowWithFrame({PointZero, kScreen});
    window->addSubview(GLLayerView::viewWithLayer(layer).get());
    LMRef<View> bar = View::viewWithFrame(RectMake(0, 420, 320, 60));
    bar->setBackgroundColor(ColorMake(1, 1, 1, 0.8));
    window->addSubview(bar.get());
    for (int i = 0; i < 6; ++i) {
        LMRef<Button> button = Button::buttonWithType(ButtonType::System);
        button->setFrame(RectMake(4 + i * 52, 8, 48, 44));
        button->setTitle("B" + std::to_string(i), kControlStateNormal);
        bar->addSubview(button.get());  // a button is three views
    }
    for (int i = 0; i < 6; ++i) {
        LMRef<Label> label = Label::labelWithFrame(RectMake(10, 10 + i * 24, 200, 20));
        label->setText("Label " + std::to_string(i));
        window->addSubview(label.get());
    }
    window->addSubview(Slider::sliderWithFrame(RectMake(20, 380, 200, 30)).get());
    window->addSubview(Switch::switchWithFrame(RectMake(250, 380, 0, 0)).get());
    LMRef<PageControl> pages = PageControl::pageControlWithFrame(RectMake(0, 350, 320, 20));
    pages->setNumberOfPages(3);
    window->addSubview(pages.get());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

size_t countViews(const View& view)
{
    size_t count = 1;
    for (const auto& subview : view.subviews())
        count += countViews(*subview);
    return count;
}

// Milliseconds per frame of `frames` frames on a hand-driven clock, appended to `times`, after a
// few frames that settle the display just switched to; `tick` runs after each.
template <class Tick>
void timeFrames(ManualClock& clock, int frames, std::vector<double>& times, Tick&& tick)
{
    const LMRef<RunLoop> runLoop = RunLoop::main();
    const auto frame = [&] {
        clock.advance(kFrameInterval);
        runLoop->runOnce();
        tick();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int threadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// Share of one core the process uses over `seconds` of real time.
double cpuShare(double seconds)
{
    const LMRef<RunLoop> runLoop = RunLoop::main();
    runLoop->runUntilDate(runLoop->now() + 0.5);
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runLoop->runUntilDate(runLoop->now() + seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (cpuSeconds() - cpu) / wall;
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    preferSingleThreadedSoftwareRendering();
    int frames = 600;
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(kTurns, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(0.5, std::atof(argv[++i]));
    }
    if (!XServer::unavailableReason().empty()) {
        std::fprintf(stderr, "window_bench: %s\n", XServer::unavailableReason().c_str());
        return 1;
    }
    auto clock = std::make_shared<ManualClock>(0.0);
    RunLoop::main()->setClock(clock);
    LMRef<EAGLView> view = EAGLView::viewWithFrame({PointZero, kScreen});
    LMRef<SDLDisplay> window = SDLDisplay::open("window_bench", kScreen, 1);
    if (!view || !window) {
        std::fprintf(stderr, "window_bench: no OpenGL ES 1.1 context or no window\n");
        return 1;
    }
    LMDirector* director = LMDirector::sharedDirector();
    director->setOpenGLView(view.get());
    director->setAnimationInterval(kFrameInterval);
    director->runWithScene(scene(true).get());

    // Headless and windowed frames in turns, so that the machine's changing pace weighs on both
    // alike (the median of all frames of each).
    const LMRef<HeadlessDisplay> headlessDisplay = HeadlessDisplay::create(kScreen);
    LMRef<Window> tree = viewTree(view->layer());
    window->setRootWindow(tree.get());
    std::vector<double> headlessTimes, windowedTimes;
    for (int turn = 0; turn < kTurns; ++turn) {
        view->setDisplay(headlessDisplay);
        timeFrames(*clock, frames / kTurns, headlessTimes, [] {});
        view->setDisplay(window);
        timeFrames(*clock, frames / kTurns, windowedTimes, [&] { window->update(); });
    }
    const double headless = median(headlessTimes), windowed = median(windowedTimes);
    std::printf("%-34s %10s\n", "frame (320 x 480, 30 views)", "median ms/frame");
    std::printf("%-34s %10.3f\n", "headless", headless);
    std::printf("%-34s %10.3f\n", "windowed (Xvfb)", windowed);
    std::printf("%-34s %10.2f  (goal <= 1.3)\n", "windowed / headless", windowed / headless);
    std::printf("views in the tree: %zu\n\n", countViews(*tree));

    RunLoop::main()->setClock(std::make_shared<SystemClock>());
    window->attachToRunLoop(*RunLoop::main());
    const double turning = cpuShare(seconds);
    director->replaceScene(scene(false).get());
    const double idle = cpuShare(seconds);
    std::printf("%-34s %10s\n", "windowed at 60 frames/s", "% of a core");
    std::printf("%-34s %10.1f\n", "square turning", turning);
    std::printf("%-34s %10.1f  (goal <= 2)\n", "idle (still scene)", idle);
    std::printf("threads: %d\n", threadCount());

    director->end();
    window = nullptr;
    LMDirector::purgeSharedDirector();
    LMTouchDispatcher::purgeSharedDispatcher();
    view = nullptr;
    RunLoop::purgeMain();
    return 0;
}
