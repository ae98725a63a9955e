// The frame loop and the effect worker: frames are stepped until the sketch shows, then the
// render target's pixels are read back.

#include "SceneFixture.h"

#include "TestSupport.h"

#include "AllocationCounter.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr int kSplitRow = 160;  // the two-tone photo is black above, white from here down

PixelRGBA paperAt(const HelloWorld& layer, int x, int y)
{
    const cv::Vec3b p = layer.paperIplImage().at<cv::Vec3b>(y, x);
    return {p[0], p[1], p[2], 255};
}

void expectNear(PixelRGBA actual, PixelRGBA expected, int tolerance)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

int brightness(PixelRGBA p) { return (p.r + p.g + p.b) / 3; }

class HelloWorldPipelineTest : public SceneFixture {
protected:
    void SetUp() override
    {
        start();
        ASSERT_TRUE(layer_->newBaseImage(*twoToneImage(layer_->size(), kSplitRow)));
    }
};

TEST_F(HelloWorldPipelineTest, AFrameWithoutSketchStartsOneRunAndShowsTheOverlay)
{
    frame();
    EXPECT_TRUE(layer_->sketching());
    EXPECT_TRUE(layer_->progressShown());
    EXPECT_DOUBLE_EQ(layer_->mainThreadPriority(), 0.08);
    // While it runs, the photo is what the target shows.
    LMRef<Image> shown = targetImage();
    EXPECT_EQ(brightness(shown->pixelAt(100, 40)), 0);
    EXPECT_EQ(brightness(shown->pixelAt(100, 400)), 255);
    ASSERT_TRUE(waitForSketch());
    EXPECT_FALSE(layer_->progressShown());
    EXPECT_DOUBLE_EQ(layer_->mainThreadPriority(), 1.0);
}

TEST_F(HelloWorldPipelineTest, PencilSketchLiesOverThePaper)
{
    ASSERT_TRUE(waitForSketch());
    frame();
    LMRef<Image> shown = targetImage();
    // White in the photo leaves the paper as it is; black stays far darker than the paper.
    for (const auto& [x, y] : {std::pair{40, 300}, std::pair{250, 420}, std::pair{100, 60}})
        expectNear(shown->pixelAt(x, y), paperAt(*layer_, x, y), 3);
    // The edge between black and white is drawn as a pencil line.
    int darkest = 255;
    for (int y = kSplitRow - 8; y < kSplitRow + 8; ++y)
        darkest = std::min(darkest, brightness(shown->pixelAt(100, y)));
    EXPECT_LT(darkest, brightness(paperAt(*layer_, 100, kSplitRow)) - 60);
}

// Once the sketch shows, a frame of the still scene allocates nothing of the program's own, in
// sketch mode and in paint mode (the GL driver's blocks for its draw calls are counted apart).
TEST_F(HelloWorldPipelineTest, StillFramesAllocateNothing)
{
    if (!AllocationCounter::seesCallers())
        GTEST_SKIP() << "the sanitizer's allocator does not tell the GL driver's allocations apart";
    ASSERT_TRUE(waitForSketch());
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    LMDirector* director = LMDirector::sharedDirector();
    const AllocationCounter::CountApart driver(AllocationCounter::kGLDriverFileName);
    for (const char* mode : {"sketch", "paint"}) {
        SCOPED_TRACE(mode);
        if (std::string(mode) == "paint") {
            RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kPaintButtonLock + kFrame);
            layer_->paintButton();
            ASSERT_EQ(layer_->currentMode(), 1);
        }
        for (int i = 0; i < 10; ++i)
            director->drawScene();
        AllocationCounter::start();
        for (int i = 0; i < 30; ++i)
            director->drawScene();
        const uint64_t all = AllocationCounter::stop();
        EXPECT_EQ(all - AllocationCounter::countedApart(), 0u);
    }
}

TEST_F(HelloWorldPipelineTest, SplitScreenShowsThePhotoOnTheLeftAndTheSketchOnTheRight)
{
    layer_->setDrawHalfNormal(true);
    ASSERT_TRUE(waitForSketch());
    frame();
    LMRef<Image> shown = targetImage();
    const int y = 400;  // white in the photo
    expectNear(shown->pixelAt(60, y), {255, 255, 255, 255}, 1);
    expectNear(shown->pixelAt(260, y), paperAt(*layer_, 260, y), 3);
    EXPECT_EQ(brightness(shown->pixelAt(60, 60)), 0);
}

TEST_F(HelloWorldPipelineTest, InkThresholdShowsBlackInkOverThePaper)
{
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    ASSERT_TRUE(waitForSketch());
    frame();
    LMRef<Image> shown = targetImage();
    expectNear(shown->pixelAt(100, 60), {0, 0, 0, 255}, 2);
    for (const auto& [x, y] : {std::pair{40, 300}, std::pair{250, 420}})
        expectNear(shown->pixelAt(x, y), paperAt(*layer_, x, y), 2);
}

TEST_F(HelloWorldPipelineTest, AResultMadeBeforeAChangeIsDroppedAndTheChangeIsSketched)
{
    frame();
    ASSERT_TRUE(layer_->sketching());
    // The run in progress sketches effect 0; the threshold is asked for while it works.
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    layer_->waitForSketchRun(std::chrono::steady_clock::now() + kHangLimit);
    frame();
    EXPECT_FALSE(layer_->finalSprite3()) << "the stale result was shown";
    EXPECT_TRUE(layer_->sketching()) << "the frame that drops the stale result starts the new run";
    EXPECT_EQ(layer_->sketchRunsStarted(), 2);
    ASSERT_TRUE(waitForSketch());
    frame();
    // Only the threshold effect gives pure black ink.
    expectNear(targetImage()->pixelAt(100, 60), {0, 0, 0, 255}, 2);
}

TEST_F(HelloWorldPipelineTest, DroppingTheSketchDuringARunStartsNoSecondRunBesideIt)
{
    frame();
    ASSERT_TRUE(layer_->sketching());
    layer_->newBaseSprite();
    ASSERT_TRUE(waitForSketch());
    // The run in flight, then one fresh run once its stale result was dropped.
    EXPECT_EQ(layer_->sketchRunsStarted(), 2);
}

TEST_F(HelloWorldPipelineTest, AnEffectOutsideTheSevenClearsTheBusyStateAndKeepsThePhoto)
{
    CaptureLog log;
    layer_->setCurrentSketchEffect(7);
    frame();
    frame();
    EXPECT_FALSE(layer_->sketching());
    EXPECT_FALSE(layer_->progressShown());
    EXPECT_FALSE(layer_->finalSprite3());
    EXPECT_EQ(brightness(targetImage()->pixelAt(100, 400)), 255);
    EXPECT_TRUE(log.contains("no effect 7"));
    // The next change sketches again.
    layer_->setCurrentSketchEffect(kEffectEdges);
    ASSERT_TRUE(waitForSketch());
}

TEST_F(HelloWorldPipelineTest, ThePaperChangedDuringARunIsTheOneTheSketchShows)
{
    frame();
    ASSERT_TRUE(layer_->sketching());
    layer_->changePaper(3);
    ASSERT_TRUE(waitForSketch());
    frame();
    expectNear(targetImage()->pixelAt(40, 300), paperAt(*layer_, 40, 300), 3);
}

TEST_F(HelloWorldPipelineTest, TheFirstSketchOfTheFirstRunShowsTheHandArrowHalfASecondLater)
{
    ASSERT_TRUE(layer_->needToShowHelp());  // a fresh user-data folder: the first run
    ASSERT_TRUE(waitForSketch());
    EXPECT_FALSE(layer_->needToShowHelp());
    EXPECT_FALSE(layer_->helperArrow()->visible());
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kHelpArrowDelay + kFrame);
    EXPECT_TRUE(layer_->helperArrow()->visible());
    // Later sketches leave the hand alone.
    layer_->helperArrow()->setVisible(false);
    layer_->newBaseSprite();
    ASSERT_TRUE(waitForSketch());
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 1);
    EXPECT_FALSE(layer_->helperArrow()->visible());
}

TEST_F(HelloWorldPipelineTest, TheThresholdChosenAutomaticallyIsKeptForTheNextRuns)
{
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    const int manual = layer_->parameters().thresholdEffectVal;
    ASSERT_TRUE(waitForSketch());
    // The two-tone photo's automatic threshold lies between its two levels, not at the default.
    EXPECT_NE(layer_->parameters().thresholdEffectVal, manual);
}

TEST_F(HelloWorldPipelineTest, TheFirstInkRunThresholdsAtTheValueItChoseAndItsSliderShowsIt)
{
    // Three equal bands of grey 100, 160 and 251 fill the canvas. By hand: the range midpoint
    // 175.5 splits {100, 160} (mean 130) from {251}, giving 190.5, which splits them the same
    // way: the threshold is 190.5, stored as 190, and both darker bands are ink. (The one row the
    // texture blends at each band edge moves it by less than 0.1.) The grey alone (below 128)
    // would ink the 100 band only.
    const Size canvas = layer_->size();
    const int band = static_cast<int>(canvas.height) / 3;
    cv::Mat pixels(static_cast<int>(canvas.height), static_cast<int>(canvas.width), CV_8UC4,
                   cv::Scalar(251, 251, 251, 255));
    pixels.rowRange(0, band).setTo(cv::Scalar(100, 100, 100, 255));
    pixels.rowRange(band, 2 * band).setTo(cv::Scalar(160, 160, 160, 255));
    ASSERT_TRUE(layer_->newBaseImage(*imageFromPremultipliedRGBA(pixels)));
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "chosen automatically" : "the kept value");
        ASSERT_TRUE(waitForSketch());
        frame();
        EXPECT_EQ(layer_->parameters().thresholdEffectVal, 190);
        EXPECT_FLOAT_EQ(layer_->panel(3)->slider("threshVal")->value(), 190);
        LMRef<Image> shown = targetImage();
        for (int y : {band / 2, band + band / 2})
            expectNear(shown->pixelAt(160, y), {0, 0, 0, 255}, 2);
        const int light = 2 * band + band / 2;
        expectNear(shown->pixelAt(160, light), paperAt(*layer_, 160, light), 2);
        layer_->newBaseSprite();
    }
}

TEST_F(HelloWorldPipelineTest, TheFirstInkRunOfALetterboxedPhotoSplitsThePhotosOwnTones)
{
    // As wide as the canvas and 200 rows high, grey 60 above and 140 below, paper above and below
    // it. By hand over the photo alone: the midpoint 100 of its range splits the two tones, whose
    // means give 100 again, so half the photo is ink. Counting the light paper around it as well
    // would lift the threshold above 140 and ink all of it.
    const Size canvas = layer_->size();
    constexpr int kPhotoRows = 200;
    cv::Mat pixels(kPhotoRows, static_cast<int>(canvas.width), CV_8UC4, cv::Scalar(140, 140, 140, 255));
    pixels.rowRange(0, kPhotoRows / 2).setTo(cv::Scalar(60, 60, 60, 255));
    ASSERT_TRUE(layer_->newBaseImage(*imageFromPremultipliedRGBA(pixels)));
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    ASSERT_TRUE(waitForSketch());
    frame();
    EXPECT_EQ(layer_->parameters().thresholdEffectVal, 100);
    LMRef<Image> shown = targetImage();
    const int top = (static_cast<int>(canvas.height) - kPhotoRows) / 2;
    int ink = 0;
    for (int y = top; y < top + kPhotoRows; ++y)
        for (int x = 0; x < static_cast<int>(canvas.width); ++x)
            ink += brightness(shown->pixelAt(x, y)) < 64;
    const double share = ink / (canvas.width * kPhotoRows);
    EXPECT_GT(share, 0.2);
    EXPECT_LT(share, 0.7);
}

bool samePixels(const Image& a, const Image& b)
{
    const size_t bytes = a.bytesPerRow() * static_cast<size_t>(a.pixelHeight());
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight()
        && a.bytesPerRow() == b.bytesPerRow() && std::equal(a.bytes(), a.bytes() + bytes, b.bytes());
}

TEST_F(HelloWorldPipelineTest, AStillFrameLeavesTheCanvasAsItWas)
{
    ASSERT_TRUE(waitForSketch());
    frame();
    layer_->target()->clear(1, 0, 0, 1);
    frame();
    EXPECT_EQ(targetImage()->pixelAt(100, 300), (PixelRGBA{255, 0, 0, 255}));
}

TEST_F(HelloWorldPipelineTest, EachChangeToWhatTheCanvasShowsComposesItAgainInFull)
{
    ASSERT_TRUE(waitForSketch());
    frame();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"sketch moved", [&] { layer_->finalSprite3()->setPosition({layer_->size().width / 2 + 15, 200}); }},
        {"sketch faded", [&] { layer_->finalSprite3()->setOpacity(90); }},
        {"new paper under the faded sketch", [&] { ASSERT_TRUE(layer_->changePaper(3)); }},
        {"split screen", [&] { layer_->setDrawHalfNormal(true); }},
        {"photo under a finger", [&] { layer_->setTouchInProgress(true); }},
    };
    for (const Case& c : cases) {
        LMRef<Image> before = targetImage();
        c.change();
        frame();
        LMRef<Image> changed = targetImage();
        EXPECT_FALSE(samePixels(*before, *changed)) << c.name;
        layer_->setCurrentMode(0);  // composes the next frame whatever changed
        frame();
        EXPECT_TRUE(samePixels(*changed, *targetImage())) << c.name;
    }
}

// An opaque photo or sketch over the whole canvas is drawn alone; wherever one leaves the canvas
// open the paper shows, never what the canvas held before.
TEST_F(HelloWorldPipelineTest, ThePaperShowsWhereverThePhotoOrSketchLeavesTheCanvasOpen)
{
    const Size size = layer_->size();
    const Point centre{size.width / 2, size.height / 2};
    const auto withAlpha = [&](ImageAlphaInfo alpha, int clearFromRow) {
        LMRef<Image> twoTone = twoToneImage(size, kSplitRow);
        std::vector<uint8_t> pixels(twoTone->bytes(), twoTone->bytes() + twoTone->bytesPerRow() * size_t(size.height));
        std::fill(pixels.begin() + long(twoTone->bytesPerRow() * size_t(clearFromRow)), pixels.end(), 0);
        return Image::imageWithPixels(int(size.width), int(size.height), 8, 32, twoTone->bytesPerRow(),
                                      ColorModel::RGB, alpha, std::move(pixels));
    };
    LMRef<Image> opaque = withAlpha(kImageAlphaNoneSkipLast, int(size.height));
    const auto paper = [&](int x, int y) { return paperAt(*layer_, x, y); };
    struct Case {
        const char* name;
        std::function<void()> change;
        int x, y;
        std::function<PixelRGBA(int, int)> expected;
    };
    const Case cases[] = {
        {"opaque photo over all of it", [&] { ASSERT_TRUE(layer_->newBaseImage(*opaque)); }, 100, 40,
         [](int, int) { return PixelRGBA{0, 0, 0, 255}; }},
        {"opaque photo moved right", [&] { layer_->baby()->setPosition({centre.x + 40, centre.y}); }, 10, 300, paper},
        {"opaque photo shrunk", [&] { layer_->baby()->setScale(0.5f); }, 5, 5, paper},
        {"photo with clear pixels", [&] { ASSERT_TRUE(layer_->newBaseImage(*withAlpha(kImageAlphaPremultipliedLast, 300))); },
         100, 400, paper},
        {"opaque sketch moved right",
         [&] {
             ASSERT_TRUE(layer_->newBaseImage(*opaque));
             ASSERT_TRUE(waitForSketch());
             frame();
             layer_->target()->clear(1, 0, 0, 1);
             layer_->finalSprite3()->setPosition({centre.x + 40, centre.y});
         },
         10, 300, paper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer_->target()->clear(1, 0, 0, 1);
        c.change();
        frame();
        expectNear(targetImage()->pixelAt(c.x, c.y), c.expected(c.x, c.y), 3);
    }
}

} // namespace
