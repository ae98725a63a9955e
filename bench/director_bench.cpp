// Runs the timer-driven director headless on a 320 x 480 RGB565 view (as the application sets it
// up) with one colour layer as large as the window, and prints per frame the time (median of
// several rounds), the share of frames drawn and the heap allocations (all, then those the GL
// driver made itself), all counted over the frames run after a warm-up:
//   - the still layer: every frame after the first is skipped, so this is what a skipped frame costs;
//   - the layer recoloured by its scheduled update, and moved by an action: every frame runs the
//     director's whole path (time step, scheduler, visit, draw, present);
//   - the hand-written frame: the same GL calls made directly on the same view and context (clear,
//     the coloured quad in its colour and place of the frame, the view's present), without the engine.
// The ratio column is each row's time over the hand-written frame's. The driver's allocations are
// told apart only where the allocator is replaced (not under a sanitizer).
//
//   director_bench [--frames N]     (frames per round)

#include "Median.h"
#include "AllocationCounter.h"
#include "actions/LMMoveActions.h"
#include "actions/LMRepeatForever.h"
#include "actions/LMSequence.h"
#include "director/EAGLView.h"
#include "director/LMDirector.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"
#include "touch/LMTouchDispatcher.h"

#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "window/HeadlessDisplay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr int kWarmUpFrames = 60;
constexpr int kRounds = 9;
constexpr GLfloat kWidth = 320;
constexpr GLfloat kHeight = 480;
constexpr lmColor4B kLayerColour{200, 40, 40, 255};
// How far the moving layer goes and comes back, in points, and how long each way takes.
constexpr Point kSwing{16, 0};
constexpr lmTime kSwingSeconds = 0.5f;

// The window-sized layer whose green changes in every scheduled update.
class RecolouredLayer : public LMLayerColor {
public:
    static LMRef<RecolouredLayer> make()
    {
        return lmInit(new RecolouredLayer, [](RecolouredLayer& layer) { return layer.initWithColor(kLayerColour); });
    }
    void update(lmTime) override { setColor({color_.r, static_cast<GLubyte>(color_.g + 1), color_.b}); }
};

LMRef<LMScene> stillScene()
{
    LMRef<LMScene> scene = LMScene::node();
    scene->addChild(LMLayerColor::layerWithColor(kLayerColour).get());
    return scene;
}

LMRef<LMScene> recolouredScene()
{
    LMRef<LMScene> scene = LMScene::node();
    const LMRef<RecolouredLayer> layer = RecolouredLayer::make();
    layer->scheduleUpdate();
    scene->addChild(layer.get());
    return scene;
}

LMRef<LMScene> movingScene()
{
    LMRef<LMScene> scene = LMScene::node();
    const LMRef<LMLayerColor> layer = LMLayerColor::layerWithColor(kLayerColour);
    const Point back{-kSwing.x, -kSwing.y};
    const LMRef<LMSequence> swing = LMSequence::actionOne(LMMoveBy::actionWithDuration(kSwingSeconds, kSwing).get(),
                                                          LMMoveBy::actionWithDuration(kSwingSeconds, back).get());
    layer->runAction(LMRepeatForever::actionWithAction(swing.get()).get());
    scene->addChild(layer.get());
    return scene;
}

// What a program drawing the layer's picture itself would do each frame: a new colour and place
// for the quad, then clear, draw and present as the director does.
class HandWrittenFrame {
public:
    explicit HandWrittenFrame(EAGLView& view) : view_(view) {}

    void operator()()
    {
        const auto green = static_cast<GLubyte>(kLayerColour.g + step_);
        for (lmColor4B& corner : colours_)
            corner = {kLayerColour.r, green, kLayerColour.b, kLayerColour.a};
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glPushMatrix();
        glTranslatef(static_cast<GLfloat>(step_ % static_cast<int>(kSwing.x)), 0, 0);
        glVertexPointer(2, GL_FLOAT, 0, kCorners);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        view_.swapBuffers();
        ++step_;
    }

private:
    // Bottom-left, bottom-right, top-left, top-right, as the layer orders them.
    static constexpr GLfloat kCorners[] = {0, 0, kWidth, 0, 0, kHeight, kWidth, kHeight};

    EAGLView& view_;
    lmColor4B colours_[4];
    int step_ = 0;
};

struct Result {
    double msPerFrame = 0;
    double drawnShare = 0;
    double allocationsPerFrame = 0;
    double driverAllocationsPerFrame = 0;
};

// Times rounds of `frames` frames after a warm-up: the median round's time per frame; the
// presents and allocations over every frame run, drawn or skipped.
template <class Frame>
Result measure(Frame&& frame, const HeadlessDisplay& display, int frames)
{
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();

    std::array<double, kRounds> rounds{};
    const uint64_t presentsBefore = display.presentCount();
    AllocationCounter::start();
    for (double& round : rounds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            frame();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        round = std::chrono::duration<double, std::milli>(elapsed).count() / frames;
    }
    const uint64_t allocations = AllocationCounter::stop();
    const uint64_t driverAllocations = AllocationCounter::countedApart();
    const double framesRun = static_cast<double>(kRounds) * frames;

    Result result;
    result.msPerFrame = median(rounds);
    result.drawnShare = static_cast<double>(display.presentCount() - presentsBefore) / framesRun;
    result.allocationsPerFrame = static_cast<double>(allocations) / framesRun;
    result.driverAllocationsPerFrame = static_cast<double>(driverAllocations) / framesRun;
    return result;
}

// Runs the scene's frames on a hand-driven clock, so that only the frame's own work is timed.
Result measureScene(LMDirector& director, ManualClock& clock, LMScene* scene, const HeadlessDisplay& display,
                    int frames)
{
    director.runWithScene(scene);
    const LMRef<RunLoop> runLoop = RunLoop::main();
    const Result result = measure(
        [&] {
            clock.advance(kFrameInterval);
            runLoop->runOnce();
        },
        display, frames);
    director.end();
    return result;
}

// The hand-written frame's first picture is the still layer's (same colour, same place), or the
// baseline would time something else.
bool drawsTheStillPicture(HandWrittenFrame& frame, const HeadlessDisplay& display)
{
    const FrameImage still = display.lastFrame();
    frame();
    return display.lastFrame().pixels == still.pixels;
}

void printRow(const char* name, const Result& result, double handWrittenMs)
{
    std::printf("%-20s %10.4f %7.3f %6.2f %13.2f %7.2f\n", name, result.msPerFrame,
                result.msPerFrame / handWrittenMs, result.drawnShare, result.allocationsPerFrame,
                result.driverAllocationsPerFrame);
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    int frames = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[++i]));
    }

    auto clock = std::make_shared<ManualClock>(0.0);
    RunLoop::main()->setClock(clock);
    auto display = HeadlessDisplay::create({kWidth, kHeight});
    auto view = EAGLView::viewWithFrame(RectMake(0, 0, kWidth, kHeight), kEAGLColorFormatRGB565, 0);
    if (!view) {
        std::fprintf(stderr, "director_bench: no OpenGL ES 1.1 context\n");
        return 1;
    }
    view->setDisplay(display);
    // A software rasteriser takes blocks of its own for draws and presents, engine or not.
    const AllocationCounter::CountApart driver(AllocationCounter::kGLDriverFileName);
    LMDirector* director = LMDirector::sharedDirector();
    // The director's GL state (projection, blending) stays for the hand-written frames.
    director->setOpenGLView(view.get());
    const Result still = measureScene(*director, *clock, stillScene().get(), *display, frames);

    HandWrittenFrame handWrittenFrame(*view);
    if (!drawsTheStillPicture(handWrittenFrame, *display)) {
        std::fprintf(stderr, "director_bench: the hand-written frame differs from the engine's\n");
        return 1;
    }
    const Result handWritten = measure(handWrittenFrame, *display, frames);

    director->setOpenGLView(view.get());
    const Result recoloured = measureScene(*director, *clock, recolouredScene().get(), *display, frames);
    director->setOpenGLView(view.get());
    const Result moving = measureScene(*director, *clock, movingScene().get(), *display, frames);

    std::printf("director_bench: %d frames per round, median of %d rounds\n", frames, kRounds);
    std::printf("%-20s %10s %7s %6s %13s %7s\n", "frame", "ms/frame", "ratio", "drawn", "allocs/frame", "driver");
    printRow("still layer (idle)", still, handWritten.msPerFrame);
    printRow("hand-written", handWritten, handWritten.msPerFrame);
    printRow("recoloured (update)", recoloured, handWritten.msPerFrame);
    printRow("moved (action)", moving, handWritten.msPerFrame);

    LMDirector::purgeSharedDirector();
    LMTouchDispatcher::purgeSharedDispatcher();
    view = nullptr;
    RunLoop::purgeMain();
    return 0;
}
