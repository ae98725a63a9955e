// Paint in a real window: the paint painted with the mouse stays visible around the paint
// warning, whether a paper choice or a slider asked it; the undo sheet's "Undo" takes clicks
// only while there is something to undo.

#include "LaunchFixture.h"

#include "../../platform/window/SyntheticInput.h"
#include "../../platform/window/XServer.h"

#include "paper/PaperViewController.h"
#include "scene/HelloWorld.h"

#include "ui/PresentationRegistry.h"
#include "window/SDLDisplay.h"

namespace {

class PaintWarningWindowTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        // The whole generated bundle: the scene loads its layouts too.
        environment_.set("GRAFONA_RESOURCES", GRAFONA_BUNDLE_DIR);
        Bundle::resetMainBundle();
        launch(DeviceClass::Phone, {}, HelloWorld::scene);
        defaults()->setBool("paintHint", true);
        window_ = SDLDisplay::open("Grafona", {320, 480}, 1);
        if (!window_)
            GTEST_SKIP() << "no window with OpenGL ES 1.1 on display " << std::getenv("DISPLAY");
        window_->setRootWindow(delegate_->window());
        delegate_->glView()->setDisplay(window_);
        runFor(0.1);
        layer_ = HelloWorld::layerOfScene(director()->runningScene());
        ASSERT_TRUE(layer_);
    }

    void TearDown() override
    {
        if (window_)
            window_->setRootWindow(nullptr);
        window_ = nullptr;
        LaunchFixture::TearDown();
    }

    void waitForSketch()
    {
        for (int step = 0; step < 600 && (!layer_->finalSprite3() || layer_->sketching()); ++step)
            runFor(0.05);
        ASSERT_TRUE(layer_->finalSprite3());
    }

    // A left-button drag in window points.
    void drag(Point from, Point to)
    {
        synthetic::drag(from, to);
        window_->pumpEvents();
    }

    // Paints a blue line across row `y` in paint mode and leaves it.
    void paintRow(int y)
    {
        layer_->paintButton();
        runFor(HelloWorld::kPaintButtonLock + 0.05);
        ASSERT_EQ(layer_->currentMode(), 1);
        drag({20, static_cast<double>(y)}, {300, static_cast<double>(y)});
        ASSERT_TRUE(layer_->paintPresent());
        layer_->paintButton();
        runFor(HelloWorld::kPaintButtonLock + 0.05);
        ASSERT_EQ(layer_->currentMode(), 0);
    }

    // How much bluer than red the window shows (x, y), counted from the top-left.
    int blueness(int x, int y)
    {
        window_->update();
        const FrameImage shot = window_->screenshot();
        const FrameImage::Pixel p = shot.pixel(x, shot.height - 1 - y);
        return p.b - p.r;
    }

    LMRef<SDLDisplay> window_;
    HelloWorld* layer_ = nullptr;
};

struct Asking {
    const char* what;
    void (*ask)(HelloWorld& scene);
};

class PaintUnderTheWarningTest : public PaintWarningWindowTest, public ::testing::WithParamInterface<Asking> {};

void PrintTo(const Asking& asking, std::ostream* out)
{
    *out << asking.what;
}

TEST_P(PaintUnderTheWarningTest, StaysVisibleUntilAndAfterTheAnswer)
{
    constexpr int kRow = 370;  // below the question, above the buttons
    waitForSketch();
    paintRow(kRow);
    runFor(0.1);
    ASSERT_GT(blueness(100, kRow), 60);
    ASSERT_LT(blueness(100, kRow - 30), 20) << "unpainted";

    GetParam().ask(*layer_);
    runFor(HelloWorld::kPaperCloseDuration + 0.1);
    ASSERT_EQ(PresentationRegistry::shared().count(), 1u);
    // Under the question's veil, the paint still shows.
    EXPECT_GT(blueness(100, kRow), 40);
    EXPECT_TRUE(layer_->paintPresent());

    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));  // "No"
    runFor(0.1);
    EXPECT_GT(blueness(100, kRow), 60);
    EXPECT_TRUE(layer_->paintPresent());
}

INSTANTIATE_TEST_SUITE_P(
    Questions, PaintUnderTheWarningTest,
    ::testing::Values(Asking{"paper",
                             [](HelloWorld& scene) {
                                 scene.paperButton(false);
                                 RunLoop::main()->runUntilDate(RunLoop::main()->now() + HelloWorld::kPaperOpenDuration
                                                               + 0.05);
                                 scene.paperViewController()->thumbnail(5)->sendActionsForControlEvents(
                                     kControlEventTouchUpInside);
                             }},
                      Asking{"slider",
                             [](HelloWorld& scene) {
                                 Slider* strength = scene.panel(1)->slider("strength");
                                 strength->setValue(5);
                                 strength->sendActionsForControlEvents(kControlEventValueChanged);
                             }}),
    [](const ::testing::TestParamInfo<Asking>& param) { return std::string(param.param.what); });

TEST_F(PaintWarningWindowTest, TheUndoSheetsUndoTakesNoClickUntilThereIsAStrokeToUndo)
{
    waitForSketch();
    layer_->paintButton();
    runFor(HelloWorld::kPaintButtonLock + 0.05);
    ASSERT_EQ(layer_->currentMode(), 1);
    ActionSheet* sheet = layer_->undoActionSheet();
    const QuestionPanel& panel = window_->questionPanel();
    const auto clickUndo = [&] {
        sheet->showInView(nullptr);
        window_->update();
        ASSERT_TRUE(panel.isShown());
        ASSERT_EQ(panel.buttons().front().title, "Undo");
        const Rect undo = panel.buttons().front().frame;
        synthetic::click({RectGetMidX(undo), RectGetMidY(undo)});
        window_->update();
        runFor(0.1);
        window_->update();
    };
    clickUndo();
    EXPECT_TRUE(panel.isShown()) << "the disabled entry ignored the click";
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    window_->update();

    drag({20, 300}, {300, 300});
    ASSERT_TRUE(layer_->paintPresent());
    clickUndo();
    EXPECT_FALSE(panel.isShown());
    EXPECT_FALSE(layer_->paintPresent()) << "the stroke was undone";
    EXPECT_FALSE(sheet->isButtonEnabled(0));
}

} // namespace
