// Runs the timer-driven director headless on a 320 x 480 RGB565 view (as the application sets it
// up) for N frames of an empty scene and of a scene with one colour layer, and prints the time
// and the heap allocations per frame after a warm-up.
//
//   director_bench [--frames N]

#include "AllocationCounter.h"
#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "touch/LMTouchDispatcher.h"

#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "window/HeadlessDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr int kWarmUpFrames = 60;

struct Result {
    double msPerFrame = 0;
    double allocationsPerFrame = 0;
};

// Runs `frames` timer frames of the scene on a hand-driven clock, so that only drawing is timed.
Result runScene(LMDirector& director, ManualClock& clock, LMScene* scene, int frames)
{
    director.runWithScene(scene);
    RunLoop& runLoop = RunLoop::main();
    const auto frame = [&] {
        clock.advance(kFrameInterval);
        runLoop.runOnce();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();

    const uint64_t drawnBefore = director.totalFrames();
    AllocationCounter::start();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = AllocationCounter::stop();
    const uint64_t drawn = director.totalFrames() - drawnBefore;

    director.end();
    Result result;
    result.msPerFrame = std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(drawn);
    result.allocationsPerFrame = static_cast<double>(allocations) / static_cast<double>(drawn);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    int frames = 600;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
    }

    auto clock = std::make_shared<ManualClock>(0.0);
    RunLoop::main().setClock(clock);
    auto display = HeadlessDisplay::create({320, 480});
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, 320, 480), kEAGLColorFormatRGB565, 0);
    if (!view) {
        std::fprintf(stderr, "director_bench: no OpenGL ES 1.1 context\n");
        return 1;
    }
    view->setDisplay(display);
    LMDirector* director = LMDirector::sharedDirector();
    const std::function<LMRef<LMScene>()> scenes[] = {
        [] { return LMScene::node(); },
        [] {
            LMRef<LMScene> scene = LMScene::node();
            scene->addChild(LMLayerColor::layerWithColor({200, 40, 40, 255}).get());
            return scene;
        },
    };
    const char* names[] = {"empty scene", "one colour layer"};

    std::printf("%-18s %8s %10s %12s\n", "scene", "frames", "ms/frame", "allocs/frame");
    for (size_t i = 0; i < 2; ++i) {
        director->setOpenGLView(view.get());
        LMRef<LMScene> scene = scenes[i]();
        const Result result = runScene(*director, *clock, scene.get(), frames);
        std::printf("%-18s %8d %10.3f %12.3f\n", names[i], frames, result.msPerFrame, result.allocationsPerFrame);
    }

    LMDirector::purgeSharedDirector();
    LMTouchDispatcher::purgeSharedDispatcher();
    view = nullptr;
    RunLoop::purgeMain();
    return 0;
}
