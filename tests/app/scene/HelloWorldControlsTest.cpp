// Rotate, centre, the sheets' answers by tag and mode, the rating question after a save and the
// scene's own review request; the buttons while a screen puts them out of reach.

#include "SceneControlsFixture.h"

#include "director/LMDirector.h"
#include "services/StoreReviewController.h"
#include "ui/ActionSheet.h"

#include "../../framework/FrameworkTestEnvironment.h"

#include "TestSupport.h"

#include <cmath>
#include <functional>

namespace {

class HelloWorldControlsTest : public SceneControlsFixture {
protected:
    // Every test starts with a running scene and a fresh two-tone base image the size of the
    // layer.
    void SetUp() override
    {
        start();
        ASSERT_TRUE(layer_->newBaseImage(*twoToneImage(layer_->size(), 160)));
    }

    // Zooms and pans the scroll view that holds the canvas, as a pinch in paint mode would.
    void zoomIn(double zoom)
    {
        ScrollView* scroll = host_->zoomScrollView();
        // The maximum is raised to 5 before the zoom is set, so the zooms of 2 and 2.5 used in
        // these tests lie within it.
        scroll->setMaximumZoomScale(5);
        scroll->setZoomScale(zoom);
        // Moving the bounds' origin to (40, 30) pans the view. The centre tests then expect the
        // origin back at (0, 0).
        scroll->setBounds({{40, 30}, scroll->bounds().size});
    }

    void TearDown() override
    {
        SceneControlsFixture::TearDown();
        // The review request count is static and outlives a test. It is reset here so the
        // rate-button test can assert a count of 0 at its start.
        forgetFrameworkInstances();
        StoreReviewController::resetRequestCount();
    }

    // Half the layer's size in each axis; a 320 x 480 layer gives (160, 240). Centred nodes are
    // compared against this point.
    Point centre() const { return {layer_->size().width / 2, layer_->size().height / 2}; }

    // A sheet with the layer as delegate, answered at `index`.
    void answerSheet(int64_t tag, int64_t index)
    {
        // The sheet has an empty title, "Cancel", no destructive button and five more titles. The
        // index answered here picks among them, so tags and modes can be tested with one sheet
        // shape.
        LMRef<ActionSheet> sheet = ActionSheet::actionSheet("", layer_, "Cancel", "", {"A", "B", "C", "D", "E"});
        sheet->setTag(tag);
        sheet->showInView(host_->glLayerView());
        // An index that cannot be answered fails the test here, instead of leaving a sheet open
        // for the next case.
        ASSERT_TRUE(answer(static_cast<size_t>(index)));
    }

    // The framework's on-save rating switch, as a fetched remote value would set it.
    void setOnSaveRatingSwitch(bool on)
    {
        // This mirrors the stored layout of fetched remote values: an "activated" dictionary
        // holding the switch as the string "true" or "false".
        const PropertyValue store(PropertyValue::Dictionary{
            {"activated", PropertyValue::Dictionary{{"config_grafona_on_save_rating_prompt_enabled", on ? "true" : "false"}}}});
        // The file must be written before configure() and setupRemoteConfig() run, because they
        // read the switch from it.
        ASSERT_TRUE(writePropertyListFile(store, data_.path() + "/RemoteConfig.plist"));
        CloudApp::configure();
        RemoteConfigManager::shared()->setupRemoteConfig();
    }
};

TEST_F(HelloWorldControlsTest, RotatingFourTimesTurnsThePhotoFullCircleWithFourNewSketches)
{
    ASSERT_TRUE(waitForSketch());
    const int runs = layer_->sketchRunsStarted();
    // Each press adds 90 degrees to the photo: 90, 180, 270, then 360.
    for (int turn = 1; turn <= 4; ++turn) {
        press("rotate");
        EXPECT_FLOAT_EQ(layer_->baby()->rotation(), 90.0f * static_cast<float>(turn));
        // The old sketch is dropped at once, and a new one must be made after each turn.
        EXPECT_EQ(layer_->finalSprite3(), nullptr);
        ASSERT_TRUE(waitForSketch());
    }
    // 360 modulo 360 is 0, so the photo is back where it began.
    EXPECT_EQ(std::fmod(layer_->baby()->rotation(), 360.0f), 0.0f);
    // One new sketch run per turn, four in all.
    EXPECT_EQ(layer_->sketchRunsStarted(), runs + 4);
}

TEST_F(HelloWorldControlsTest, RotatingWithPaintTurnsTheSketchAsItIs)
{
    frame();
    layer_->setPaintPresent(true);
    press("rotate");  // no sketch yet: nothing to turn
    ASSERT_TRUE(waitForSketch());
    LMSprite* sketch = layer_->finalSprite3();
    press("rotate");
    // With paint present, rotate turns the existing sketch sprite in place. No new sketch is made
    // and the photo keeps a rotation of 0.
    EXPECT_EQ(layer_->finalSprite3(), sketch);
    EXPECT_FLOAT_EQ(sketch->rotation(), 90.0f);
    EXPECT_FLOAT_EQ(layer_->baby()->rotation(), 0.0f);
}

// From the moment the paper chooser or the about screen starts to come in over the scene's
// buttons, and from the moment paint mode starts to slide them away, a press of any of them
// changes nothing; as that screen starts to go they act again.
TEST_F(HelloWorldControlsTest, TheScenesButtonsTakeNoPressWhileOutOfReach)
{
    UserDefaults::standardUserDefaults()->setBool("paintHint", true);
    const struct {
        const char* screen;
        std::function<void()> bringIn, takeAway;
    } screens[] = {
        {"paper chooser", [&] { layer_->paperButton(true); },
         [&] {
             // The chooser is closed only once its opening has run, so the done press is not
             // itself ignored.
             runFor(HelloWorld::kPaperOpenDuration);
             layer_->paperViewController()->doneButton();
         }},
        {"about screen", [&] { layer_->showInfoView(); }, [&] { layer_->aboutController()->backButton(); }},
        {"paint mode", [&] { layer_->paintButton(); },
         [&] {
             // The paint button's lock is waited out first; a second press inside it would be
             // ignored.
             runFor(HelloWorld::kPaintButtonLock);
             layer_->paintButton();
         }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        ASSERT_TRUE(waitForSketch());
        s.bringIn();
        // A snapshot of the scene before the presses. After each press every value must still
        // match it.
        const LMSprite* sketch = layer_->finalSprite3();
        const int mode = layer_->currentMode();
        const HelloWorld::PaperChooserState chooser = layer_->paperChooserState();
        for (const char* button : {"camera", "rotate", "cog", "paper", "paint", "share", "previous", "next"}) {
            SCOPED_TRACE(button);
            press(button);
            // No question may appear; the camera button, for one, would otherwise open the
            // photo-source sheet.
            EXPECT_EQ(questionCount(), 0u);
            EXPECT_EQ(layer_->finalSprite3(), sketch);
            EXPECT_EQ(layer_->currentSketchEffect(), 0);
            EXPECT_TRUE(layer_->settingsViewHidden());
            EXPECT_EQ(layer_->currentMode(), mode);
            EXPECT_EQ(layer_->paperChooserState(), chooser);
        }
        s.takeAway();
        // The cog must open settings as soon as the screen starts to go. The second press closes
        // it again, so the next screen starts with settings hidden.
        press("cog");
        EXPECT_FALSE(layer_->settingsViewHidden()) << "in reach as the screen starts to go";
        press("cog");
    }
}

TEST_F(HelloWorldControlsTest, CentreResetsZoomAndCentresSketchAndPaintButNotThePhoto)
{
    ASSERT_TRUE(waitForSketch());
    zoomIn(2.5);
    std::vector<LMNode*> moved = {layer_->finalSprite3(), layer_->paintLayer()};
    // Undo layers 1 to 3 are moved along with the sketch and paint, so each is checked for being
    // centred.
    for (int level = 1; level <= 3; ++level)
        moved.push_back(layer_->undoLayer(level));
    for (LMNode* node : moved) {
        node->setPosition({12, 34});
        node->setScale(2.0f);
    }
    // The photo is moved too, to show that centring leaves it where it is.
    layer_->baby()->setPosition({12, 34});
    layer_->centerImageButton();
    // Centring resets the zoom to 1 and the pan to the origin as well.
    EXPECT_EQ(host_->zoomScale(), 1.0);
    EXPECT_EQ(host_->zoomScrollView()->bounds().origin, PointMake(0, 0));
    for (LMNode* node : moved) {
        EXPECT_EQ(node->position(), centre());
        EXPECT_FLOAT_EQ(node->scale(), 1.0f);
    }
    EXPECT_EQ(layer_->baby()->position(), PointMake(12, 34));
}

TEST_F(HelloWorldControlsTest, CentreWithoutASketchCentresThePaintLayers)
{
    frame();
    // One frame is too soon for a sketch, so this covers centring with no sketch sprite.
    ASSERT_EQ(layer_->finalSprite3(), nullptr);
    layer_->paintLayer()->setPosition({1, 2});
    layer_->centerImageButton();
    EXPECT_EQ(layer_->paintLayer()->position(), centre());
}

TEST_F(HelloWorldControlsTest, SheetsAreAnsweredByTagAndMode)
{
    // In paint mode an untagged sheet is the paint sheet: "Clear All Paint" (1) drops the
    // paint, every answer restarts a paused engine. The share sheet's tag wins over the mode.
    const struct {
        int mode;
        int64_t tag;
        int64_t index;
        bool paintAfter;
        bool resumed;
    } cases[] = {
        {1, 0, 1, false, true},  {1, 0, 2, true, true},  {1, 0, 5, true, true},
        {0, 0, 1, true, false},  {1, HelloWorld::kShareSheetTag, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tag " << c.tag << " index " << c.index);
        layer_->setCurrentMode(c.mode);
        layer_->setPaintPresent(true);
        // The engine is paused before each answer, so a resume can be seen through isPaused().
        layer_->stopLumara();
        answerSheet(c.tag, c.index);
        EXPECT_EQ(layer_->paintPresent(), c.paintAfter);
        EXPECT_EQ(LMDirector::sharedDirector()->isPaused(), !c.resumed);
    }
}

TEST_F(HelloWorldControlsTest, ThePaintSheetsCentreImageCentresWithoutTheBrushPanel)
{
    ASSERT_TRUE(waitForSketch());
    layer_->finalSprite3()->setPosition({5, 5});
    zoomIn(2);
    layer_->setCurrentMode(1);
    // Index 2 is "Center Image" in the paint sheet's titles. In mode 1 it centres the sketch and
    // resets the zoom to 1.
    answerSheet(0, 2);
    EXPECT_EQ(layer_->finalSprite3()->position(), centre());
    EXPECT_EQ(host_->zoomScale(), 1.0);
}

TEST_F(HelloWorldControlsTest, TheUndoSheetIsMadeAtStartUpAndAnsweredAsThePaintSheet)
{
    ActionSheet* sheet = layer_->undoActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->delegate(), static_cast<ActionSheetDelegate*>(layer_));
    EXPECT_EQ(sheet->buttonTitles(),
              (std::vector<std::string>{"Undo", "Clear All Paint", "Center Image", "Cancel - Back to drawing?"}));
    // Cancel is the last title, at index 3. -1 means the sheet has no destructive button.
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    EXPECT_EQ(static_cast<int64_t>(sheet->actionSheetStyle()), 2);
    // The sheet exists from start-up but is shown in no view until the test shows it below.
    EXPECT_EQ(sheet->shownInView(), nullptr) << "no control shows it";

    layer_->setCurrentMode(1);
    layer_->setPaintPresent(true);
    layer_->stopLumara();
    sheet->showInView(host_->glLayerView());
    // Answering the undo sheet follows the untagged paint-sheet row of the table above: paint is
    // cleared and the engine resumes.
    ASSERT_TRUE(answer(1));  // "Clear All Paint"
    EXPECT_FALSE(layer_->paintPresent());
    EXPECT_FALSE(LMDirector::sharedDirector()->isPaused());
}

TEST_F(HelloWorldControlsTest, TheHelpScreenIsTheRootControllersOverlay)
{
    layer_->showHelpScreen();
    EXPECT_EQ(host_->helpDisplayed(), 1);
    // The overlay counts as displayed once, and the timed-replay counter stays at 0.
    EXPECT_EQ(host_->helpShown(), 0) << "at once, not the timed replay";
}

TEST_F(HelloWorldControlsTest, TheShareSheetsSocialEntriesOnlyLog)
{
    CaptureLog log;
    // Indexes 3 and 2 of the share sheet are the social entries. Each is checked only for its log
    // line.
    answerSheet(HelloWorld::kShareSheetTag, 3);
    EXPECT_TRUE(log.contains("twitter button pressed"));
    answerSheet(HelloWorld::kShareSheetTag, 2);
    EXPECT_TRUE(log.contains("Facebook"));
}

TEST_F(HelloWorldControlsTest, TheFirstAlertAfterASaveAsksForARatingOnceWhenTheSwitchAllows)
{
    const struct { bool switchOn; int requests; } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switchOn);
        // The framework instances and the request count carry over between loop cases, so both are
        // cleared before each switch setting.
        forgetFrameworkInstances();
        StoreReviewController::resetRequestCount();
        setOnSaveRatingSwitch(c.switchOn);
        layer_->showAlert("Some other alert");
        ASSERT_TRUE(answer(0));
        // Answering an alert with no save before it requests no review.
        EXPECT_EQ(StoreReviewController::requestCount(), 0) << "no save yet";

        layer_->setDidJustSave(true);
        layer_->showAlert("Sketch saved to Camera Roll");
        ASSERT_TRUE(answer(0));
        // The first alert after a save requests one review when the switch is on, and none when it
        // is off.
        EXPECT_EQ(StoreReviewController::requestCount(), c.requests);
        // Answering clears the just-saved flag. That is why the following alert asks nothing more.
        EXPECT_FALSE(layer_->didJustSave());
        layer_->showAlert("Some other alert");
        ASSERT_TRUE(answer(0));
        EXPECT_EQ(StoreReviewController::requestCount(), c.requests) << "asked once per save";
    }
}

TEST_F(HelloWorldControlsTest, TheScenesRateButtonAsksTheStoreForItsReviewEachTime)
{
    ASSERT_EQ(StoreReviewController::requestCount(), 0);
    layer_->rateButtonPressed2();
    EXPECT_EQ(StoreReviewController::requestCount(), 1);
    // The scene only asks the store controller and presents nothing of its own, so the registry
    // stays empty.
    EXPECT_EQ(PresentationRegistry::shared().count(), 0u) << "the store decides on a prompt, not the scene";
    layer_->rateButtonPressed2();
    EXPECT_EQ(StoreReviewController::requestCount(), 2);
}

} // namespace
