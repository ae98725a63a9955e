// Paint in a real window: the paint painted with the mouse stays visible around the paint
// warning, whether a paper choice or a slider asked it; the undo sheet's "Undo" takes clicks
// only while there is something to undo; an alert that comes up during a drag ends it (a slider
// lets go, a stroke ends) and the lift after the answer acts nowhere; a photo picked through the
// picker leaves nothing of the old photo's paint to undo; a control clicked while another one's
// screen comes in acts as it would a second later; a photo picked mid-switch is sketched in place.

#include "LaunchFixture.h"

#include "../../platform/window/SyntheticInput.h"
#include "../../platform/window/XServer.h"

#include "paper/PaperViewController.h"
#include "photo/qvImagePickerHelper.h"
#include "scene/HelloWorld.h"

#include "TempFolder.h"
#include "services/ImagePickerController.h"
#include "services/PhotoLibrary.h"
#include "ui/PresentationRegistry.h"
#include "window/SDLDisplay.h"
#include "HangLimit.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

Point centreOf(const View& view)
{
    const Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {RectGetMidX(frame), RectGetMidY(frame)};
}

// A photo without alpha: black above row `split`, grey level `below` from it down.
LMRef<Image> twoTonePhoto(int width, int height, int split, uint8_t below)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height), below);
    std::fill_n(pixels.begin(), rowBytes * static_cast<size_t>(split), 0);
    return Image::imageWithPixels(width, height, 8, 32, rowBytes, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                  std::move(pixels));
}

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
        PhotoLibrary::shared().setFolder({});
        if (window_)
            window_->setRootWindow(nullptr);
        window_ = nullptr;
        LaunchFixture::TearDown();
    }

    // Also takes what the server sent since the window opened (the pointer entering it, which
    // would count as a drag once a button is pressed).
    void waitForSketch()
    {
        ASSERT_TRUE(turnUntil(
            [&] {
                // The run works on its own thread: wait for it rather than turn the loop meanwhile.
                layer_->waitForSketchRun(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
                return layer_->finalSprite3() && !layer_->sketching();
            }));
        window_->update();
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
        enterPaintMode();
        drag({20, static_cast<double>(y)}, {300, static_cast<double>(y)});
        ASSERT_TRUE(layer_->paintPresent());
        leavePaintMode();
    }

    // Turns the loop (and the window) until `done`, for at most the hang limit.
    bool turnUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            window_->update();
            runFor(0.02);
        }
        return done();
    }

    void click(Point at)
    {
        synthetic::click(at);
        window_->pumpEvents();
    }

    // Clicks the button of that title on the question on screen.
    void answer(const std::string& title)
    {
        window_->update();
        for (const QuestionPanel::Button& button : window_->questionPanel().buttons()) {
            if (button.title == title)
                return click({RectGetMidX(button.frame), RectGetMidY(button.frame)});
        }
        ADD_FAILURE() << "no button \"" << title << "\" on screen";
    }

    // Pixels of the paint layer carrying paint in rows [from, to).
    int paintedPixels(int from, int to) const
    {
        LMRef<Image> paint = layer_->paintLayer()->getUIImageFromBuffer();
        int painted = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < paint->pixelWidth(); ++x)
                painted += paint->pixelAt(x, y).a != 0;
        return painted;
    }

    void enterPaintMode()
    {
        layer_->paintButton();
        runFor(HelloWorld::kPaintButtonLock + 0.05);
        ASSERT_EQ(layer_->currentMode(), 1);
    }

    void leavePaintMode()
    {
        layer_->paintButton();
        runFor(HelloWorld::kPaintButtonLock + 0.05);
        ASSERT_EQ(layer_->currentMode(), 0);
    }

    // Pixels of the window's rows [from, to) that are not white: the sketch's lines and shades.
    int inkedPixels(int from, int to)
    {
        window_->update();
        const FrameImage shot = window_->screenshot();
        int inked = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const FrameImage::Pixel p = shot.pixel(x, shot.height - 1 - y);
                inked += std::min({p.r, p.g, p.b}) < 200;
            }
        }
        return inked;
    }

    // How much bluer than red the window shows (x, y), counted from the top-left.
    int blueness(int x, int y)
    {
        window_->update();
        const FrameImage shot = window_->screenshot();
        const FrameImage::Pixel p = shot.pixel(x, shot.height - 1 - y);
        return p.b - p.r;
    }

    // The library's first photo, picked with the mouse in the picker the library choice brings.
    void pickFirstPhoto()
    {
        ImagePickerController* picker = nullptr;
        ASSERT_TRUE(turnUntil([&] {
            picker = dynamic_cast<ImagePickerController*>(delegate_->viewController()->presentedViewController());
            return picker && picker->cell(0) && picker->cell(0)->imageForState(kControlStateNormal);
        }));
        window_->update();
        click(centreOf(*picker->cell(0)));
        ASSERT_TRUE(turnUntil([&] { return !delegate_->viewController()->presentedViewController(); }));
    }

    // The switch over, and the sketch made unless paint mode holds its making back.
    void waitForCanvas()
    {
        ASSERT_TRUE(turnUntil([&] {
            layer_->waitForSketchRun(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            return !layer_->effectSwitchInProgress()
                   && (layer_->currentMode() == 1 || (layer_->finalSprite3() && !layer_->sketching()));
        }));
        runFor(0.1);  // frames that draw what came of it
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

// The first move of a drag on the Blur thumb asks the paint warning; "No", then a click on empty
// panel space below the slider: the thumb stays and nothing asks again.
TEST_F(PaintWarningWindowTest, ASliderDragTheWarningInterruptsLetsGoOfTheThumb)
{
    layer_->setCurrentSketchEffect(1);  // the pencil, whose panel has the Blur slider
    waitForSketch();
    paintRow(370);
    layer_->cogButton();
    runFor(HelloWorld::kSettingsSlideDuration + 0.1);
    window_->update();
    Slider* blur = layer_->panelForEffect(1)->slider("blurRadius");
    ASSERT_TRUE(blur);
    const Rect thumb = blur->convertRectToView(blur->thumbRect(), nullptr);
    const Point grab{RectGetMidX(thumb), RectGetMidY(thumb)};
    ASSERT_EQ(delegate_->window()->hitTest(grab), blur) << "the thumb is on screen";

    synthetic::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, grab);
    synthetic::pushMotion({grab.x + 30, grab.y}, SDL_BUTTON_LMASK);
    window_->pumpEvents();
    ASSERT_EQ(PresentationRegistry::shared().count(), 1u) << "the warning at the first move";
    EXPECT_FALSE(blur->isTracking());
    synthetic::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {grab.x + 30, grab.y});
    window_->pumpEvents();
    answer("No");
    ASSERT_EQ(PresentationRegistry::shared().count(), 0u);
    const float value = blur->value();

    const Rect slider = blur->convertRectToView(blur->bounds(), nullptr);
    const Point below{RectGetMinX(slider) + 20, RectGetMidY(slider) + 74};
    ASSERT_EQ(dynamic_cast<Control*>(delegate_->window()->hitTest(below)), nullptr) << "empty panel space";
    click(below);
    runFor(0.1);
    EXPECT_EQ(blur->value(), value) << "the thumb stays";
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u) << "nothing asks again";
    EXPECT_TRUE(layer_->paintPresent());
}

// A stroke an alert cuts off ends there: the next drag is a stroke of its own, with its own undo
// level, and nothing joins it to the one cut off.
TEST_F(PaintWarningWindowTest, AStrokeAnAlertCutsOffEndsThere)
{
    waitForSketch();
    enterPaintMode();
    synthetic::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {20, 150});
    synthetic::pushMotion({150, 150}, SDL_BUTTON_LMASK);
    window_->pumpEvents();
    ASSERT_GT(paintedPixels(140, 160), 0);
    layer_->showAlert("Saved");
    synthetic::pushMotion({300, 150}, SDL_BUTTON_LMASK);
    synthetic::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {300, 150});
    window_->pumpEvents();
    answer("OK");
    ASSERT_EQ(PresentationRegistry::shared().count(), 0u);

    drag({20, 350}, {300, 350});
    EXPECT_EQ(layer_->undoCount(), 2);
    const LMRef<Image> paint = layer_->paintLayer()->getUIImageFromBuffer();
    EXPECT_EQ(paint->pixelAt(250, 150).a, 0) << "the cut-off stroke did not go on";
    EXPECT_NE(paint->pixelAt(60, 350).a, 0) << "the new stroke starts where it was pressed";
    EXPECT_EQ(paintedPixels(200, 300), 0) << "nothing joins the two strokes";
}

// The brush clicked while the next arrow's switch slides the sketch away opens no paint mode over
// a sketch about to go, which would leave the canvas white for as long as paint mode lasts: once
// the new effect's sketch shows, a click on the brush paints over it.
TEST_F(PaintWarningWindowTest, TheBrushClickedDuringASwitchNeverOpensPaintModeOnABlankCanvas)
{
    waitForSketch();
    click(centreOf(*layer_->buttonWrapper("next")->uiItem()));
    runFor(HelloWorld::kSlideDuration / 2);
    ASSERT_TRUE(layer_->effectSwitchInProgress());
    const Point brush = centreOf(*layer_->buttonWrapper("paint")->uiItem());
    click(brush);
    waitForCanvas();
    if (layer_->currentMode() == 0) {
        runFor(HelloWorld::kPaintButtonLock);
        click(brush);
        runFor(0.1);
    }
    ASSERT_EQ(layer_->currentMode(), 1);
    EXPECT_GT(inkedPixels(60, 300), 1000) << "the sketch shows under the paint";
}

// Two strokes on the first photo; another photo picked through the picker; in paint mode again
// "Undo" has nothing to bring back.
TEST_F(PaintWarningWindowTest, APhotoPickedThroughThePickerLeavesTheOldPhotosPaintBehind)
{
    TempFolder library;
    LMRef<Image> photo = twoTonePhoto(200, 300, 0, 128);
    ASSERT_TRUE(photo && photo->writePNGToFile(library.file("grey.png")));
    PhotoLibrary::shared().setFolder(library.path());

    waitForSketch();
    enterPaintMode();
    drag({20, 150}, {300, 150});
    drag({20, 250}, {300, 250});
    ASSERT_EQ(layer_->undoCount(), 2);
    leavePaintMode();

    click(centreOf(*layer_->buttonWrapper("camera")->uiItem()));
    answer("Use Photo from Library");
    answer("Ok");  // the library's one-time explanation
    pickFirstPhoto();
    waitForSketch();

    enterPaintMode();
    EXPECT_FALSE(layer_->undoEnabled()) << "the sheet's \"Undo\" is off";
    ASSERT_EQ(paintedPixels(0, 480), 0);
    layer_->undoButton();
    EXPECT_EQ(paintedPixels(130, 170), 0) << "the first photo's first stroke came back";
    layer_->undoButton();
    EXPECT_EQ(paintedPixels(0, 480), 0);
}


// Two controls clicked a moment apart, the second while the first one's screen comes in, end as
// the same clicks a second apart do: the second is refused under the paper chooser and the about
// screen and by the buttons paint mode slides away, and lands on the sheets and the colour picker
// that lie over it. Once what came up is answered the canvas shows the sketch, never a blank one.
TEST_F(PaintWarningWindowTest, AControlClickedWhileAnothersScreenComesInActsAsASecondLater)
{
    const std::string canvas = "canvas", chooser = "paper chooser", sheet = "sheet", about = "about screen";
    const auto onTop = [&] {
        if (PresentationRegistry::shared().count() > 0)
            return sheet;
        if (layer_->paperChooserState() != HelloWorld::PaperChooserState::Hidden)
            return chooser;
        return layer_->aboutController()->view()->superview() ? about : canvas;
    };
    // The no-paper tile, which sketches again; the sheet's "Cancel"; the about screen's way back.
    const auto takeDown = [&](const std::string& top) {
        if (top == sheet)
            return answer("Cancel");
        if (top == chooser) {
            layer_->paperViewController()->thumbnail(PaperViewController::kNoPaperTag)->sendActionsForControlEvents(
                kControlEventTouchUpInside);
            return runFor(HelloWorld::kPaperCloseDuration + 0.05);
        }
        layer_->aboutController()->backButton();
        runFor(HelloWorld::kInfoFlipDuration + 0.05);
    };
    // A scene button by its name; the palette's first bucket, which brings the colour picker;
    // paint mode's way out; the pencil panel's about button.
    const auto controlAt = [&](const std::string& control) {
        if (control == "colours")
            return centreOf(*layer_->paintViewController()->bucketButton(1));
        if (control == "exit")
            return centreOf(*delegate_->paintExitButton());
        if (control == "info")
            return centreOf(*layer_->panel(1)->infoButton());
        return centreOf(*layer_->buttonWrapper(control)->uiItem());
    };
    const auto withThePencilPanel = [&] {
        layer_->setCurrentSketchEffect(1);
        waitForSketch();
        layer_->cogButton();
        runFor(HelloWorld::kSettingsSlideDuration + 0.05);
    };
    const struct {
        const char* first;
        const char* second;
        double delay;
        int mode;
        const std::string& onTop;
        std::function<void()> before;
    } pairs[] = {
        {"paper", "paint", 0.03, 0, chooser, {}},
        {"paper", "paint", 0.1, 0, chooser, {}},
        {"paper", "paint", 0.2, 0, chooser, {}},
        {"paper", "camera", 0.1, 0, chooser, {}},
        {"paint", "paper", 0.03, 1, canvas, {}},
        {"paint", "rotate", 0.03, 1, canvas, {}},
        // The sheets are up at once, their "Cancel" over the brush.
        {"camera", "paint", 0.1, 0, canvas, {}},
        {"share", "paint", 0.1, 0, canvas, {}},
        {"cog", "paint", 0.1, 1, canvas, {}},
        // The picker's close bar lies over the way out.
        {"colours", "exit", 0.03, 1, canvas, [&] { enterPaintMode(); }},
        {"info", "paint", 0.1, 0, about, withThePencilPanel},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.first << ", then " << p.second << " " << p.delay << " s later");
        waitForSketch();
        if (p.before)
            p.before();
        const Point first = controlAt(p.first);
        const Point second = controlAt(p.second);
        click(first);
        runFor(p.delay);
        click(second);
        runFor(1.0);  // every slide and flip over
        EXPECT_EQ(layer_->currentMode(), p.mode);
        EXPECT_EQ(onTop(), p.onTop);
        EXPECT_TRUE(layer_->colorPickerViewHidden());
        for (int screens = 0; screens < 3 && onTop() != canvas; ++screens)
            takeDown(onTop());
        ASSERT_EQ(onTop(), canvas);
        waitForCanvas();
        EXPECT_GT(inkedPixels(60, 300), 1000) << "the sketch shows";
        // Back to the bare sketch, its buttons in place.
        layer_->hideSettingsView();
        if (layer_->currentMode() == 1)
            leavePaintMode();
        runFor(1.0);
    }
}

// The camera clicked while a switch slides the sketch away stops the slide under the photo-source
// sheet, mid-slide or in the photo's pause after it. A photo picked from the library then shows
// as its own sketch where the sketch belongs, with nothing of the old photo or the slide left.
TEST_F(PaintWarningWindowTest, APhotoPickedFromASheetOpenedMidSwitchIsSketchedInPlace)
{
    defaults()->setObject(qvImagePickerHelper::kPhotoPromptKey, PropertyValue(std::string("Yes")));
    // The pencil (effect 1) sketches flat areas white and an edge dark: the new photo shows as a
    // dark band across the canvas at its split row, with nothing above it.
    const struct { double delay; int split; } moments[] = {{0.1, 160}, {0.25, 260}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.delay);
        TempFolder library;
        ASSERT_TRUE(twoTonePhoto(320, 480, m.split, 255)->writePNGToFile(library.file("split.png")));
        PhotoLibrary::shared().setFolder(library.path());
        layer_->setCurrentSketchEffect(0);
        waitForSketch();
        runFor(HelloWorld::kSwipeLock);
        click(centreOf(*layer_->buttonWrapper("next")->uiItem()));
        runFor(m.delay);
        ASSERT_TRUE(layer_->effectSwitchInProgress());
        click(centreOf(*layer_->buttonWrapper("camera")->uiItem()));
        answer("Use Photo from Library");
        pickFirstPhoto();
        waitForCanvas();
        EXPECT_EQ(layer_->currentSketchEffect(), 1);
        EXPECT_EQ(layer_->finalSprite3()->position(), (Point{160, 240}));
        EXPECT_LT(inkedPixels(60, m.split - 30), 100) << "the old photo or its sketch";
        EXPECT_GT(inkedPixels(m.split - 20, m.split + 20), 300) << "the new photo's edge";
    }
}

} // namespace
