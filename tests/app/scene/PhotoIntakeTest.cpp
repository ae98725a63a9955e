// Photo intake: the source sheet's answers, the one-time explanations, permissions, the picker
// and the picked photo, driven through the scene with the virtual clock. Permission answers come
// from another thread, so the helpers step the run loop until the awaited state shows.

#include "SceneFixture.h"

#include "photo/qvImagePickerHelper.h"

#include "app/Application.h"
#include "services/CaptureSource.h"
#include "services/DevicePermissions.h"
#include "services/PhotoLibrary.h"
#include "ui/Button.h"
#include "ui/PresentationRegistry.h"

#include "ImageFixtures.h"
#include "TestSupport.h"

namespace {

// The photo is wider than it is tall, so a quarter turn shows in the content size as 32 × 64.
constexpr int kPhotoWidth = 64;
constexpr int kPhotoHeight = 32;

// A JPEG whose stored pixels are white with a black top-left quarter, carrying the EXIF
// orientation tag (0: none).
std::string blackCornerJpeg(uint16_t orientation)
{
    // RGB, 3 bytes per pixel, all set to 255 (white).
    std::vector<uint8_t> pixels(kPhotoWidth * kPhotoHeight * 3, 255);
    // For each of the top 16 rows, zeroes the first 32 pixels (96 bytes) of the row; for example,
    // row 15 starts at byte 15 × 192 = 2880.
    for (int y = 0; y < kPhotoHeight / 2; ++y)
        std::fill_n(pixels.begin() + y * kPhotoWidth * 3, kPhotoWidth / 2 * 3, 0);
    // 8 bits per component, 24 per pixel, and 192 bytes per row, with no alpha.
    LMRef<Image> image = Image::imageWithPixels(kPhotoWidth, kPhotoHeight, 8, 24, kPhotoWidth * 3, ColorModel::RGB,
                                                kImageAlphaNone, std::move(pixels));
    // Encoded at the highest quality, so the quarters stay close to black and white for the 128
    // probe threshold.
    fixtures::Bytes jpeg = image->jpegRepresentation(1.0);
    // Orientation 0 leaves the JPEG with no orientation tag at all.
    if (orientation)
        jpeg = fixtures::withExifOrientation(jpeg, orientation);
    // The bytes are copied into a std::string so that TempFolder::write can store them.
    return {jpeg.begin(), jpeg.end()};
}

// Integer mean of the three channels, from 0 to 255; the orientation test counts below 128 as
// black.
int brightness(PixelRGBA p) { return (p.r + p.g + p.b) / 3; }

// Permissions, alerts and the photo library folder are set before start() so the scene sees them
// from its first frame, and TearDown restores them afterwards. Helpers stand in for the user's
// taps, and settleUntil waits out asynchronous permission answers.
class PhotoIntakeTest : public SceneFixture {
protected:
    void SetUp() override
    {
        DevicePermissions::shared().reset();
        PresentationRegistry::shared().clear();
        PhotoLibrary::shared().setFolder(pictures_.path());
        start(deviceClass());
        frame();
    }

    // Virtual so that a subclass can start the scene on another device class.
    virtual DeviceClass deviceClass() const { return DeviceClass::Phone; }

    // Copies the current profile and changes only its system version, leaving the other fields as
    // they are.
    void useSystemVersion(const std::string& version)
    {
        DeviceProfile profile = DeviceProfile::current();
        profile.systemVersion = version;
        DeviceProfile::setCurrent(profile);
    }

    void TearDown() override
    {
        SceneFixture::TearDown();
        PresentationRegistry::shared().clear();
        PhotoLibrary::shared().setFolder("");
        DevicePermissions::shared().reset();
    }

    // Steps the virtual clock and the run loop until `done` (true) or the hang limit in real time.
    bool settleUntil(const std::function<bool()>& done)
    {
        // The deadline is in real time because permission answers arrive from another thread,
        // whatever the virtual clock shows. Each round moves the virtual clock by 0.05 s.
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            clock_->advance(0.05);
            RunLoop::main()->runUntilIdle();
            // done() is checked only after a step, so even a condition that already holds costs
            // one 0.05 s step.
            if (done())
                return true;
            // The 1 ms sleep gives the answering thread time to run between rounds; on reaching
            // kHangLimit the function returns false.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ImagePickerController* picker() const
    {
        // dynamic_cast yields null when nothing is presented or when the presented controller is
        // not a picker, such as an alert controller.
        return dynamic_cast<ImagePickerController*>(host_->rootViewController()->presentedViewController());
    }

    PendingPresentation* question() const { return PresentationRegistry::shared().top(); }

    bool engineRunning() const { return !LMDirector::sharedDirector()->isPaused(); }

    // The user chose the photo library in the sheet, the engine stopped by the camera button.
    void chooseSource(int64_t index)
    {
        // Indices follow the sheet's button order: 0 library, 1 camera, 2 More, 3 Cancel.
        layer_->stopLumara();
        layer_->photoSourceSheetClickedButtonAtIndex(index);
    }

    // Both explanations were shown before.
    void explanationsSeen()
    {
        LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
        // Stores the same "Yes" that the scene writes when it shows an explanation, so both routes
        // skip it.
        defaults->setObject(qvImagePickerHelper::kPhotoPromptKey, PropertyValue(std::string("Yes")));
        defaults->setObject(qvImagePickerHelper::kCameraPromptKey, PropertyValue(std::string("Yes")));
    }

    // Opens the picker from the library route (explanations already seen).
    ImagePickerController* openPicker()
    {
        explanationsSeen();
        chooseSource(0);
        // The settle result is not checked; on timeout this returns null, which is why callers
        // assert on it.
        settleUntil([this] { return picker() != nullptr; });
        return picker();
    }

    // Holds the photo files that the picker picks from, since the library folder points here.
    TempFolder pictures_;
};

TEST_F(PhotoIntakeTest, CameraButtonStopsTheEngineAndOffersTheSources)
{
    ASSERT_TRUE(engineRunning());
    layer_->cameraButton();
    EXPECT_FALSE(engineRunning());
    ASSERT_TRUE(question());
    EXPECT_TRUE(question()->isSheet());
    EXPECT_EQ(question()->presentationTitle(), "");
    EXPECT_EQ(question()->buttonTitles(),
              (std::vector<std::string>{"Use Photo from Library", "Take Photo with Camera", "More", "Cancel"}));
}

TEST_F(PhotoIntakeTest, CameraButtonDoesNothingWhileTheHelpIsOnDisplay)
{
    host_->setHelpOnDisplay(true);
    layer_->cameraButton();
    EXPECT_TRUE(engineRunning());
    EXPECT_FALSE(question());
}

TEST_F(PhotoIntakeTest, FirstLibraryPickExplainsOnceThenGoesStraightToThePicker)
{
    // The prompt keys are unset at this point, so the library route explains first.
    chooseSource(0);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->presentationTitle(), "Allow access to your Photo Library");
    EXPECT_EQ(question()->presentationMessage(),
              "You will be prompted to allow access to your photo albums, please tap yes to enable access!");
    EXPECT_EQ(question()->buttonTitles(), std::vector<std::string>{"Ok"});
    // The key is written when the explanation is shown, before it is answered.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(qvImagePickerHelper::kPhotoPromptKey), "Yes");
    EXPECT_FALSE(picker());
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    // The picker appears only after the permission answer from the other thread, hence the wait.
    ASSERT_TRUE(settleUntil([this] { return picker() != nullptr; }));
    EXPECT_EQ(picker()->delegate(), layer_);
    EXPECT_EQ(picker()->sourceType(), ImagePickerSourceType::PhotoLibrary);
    EXPECT_FALSE(picker()->allowsEditing());
    // The engine stays paused for as long as the picker is up.
    EXPECT_FALSE(engineRunning());

    picker()->cancel();
    ASSERT_TRUE(settleUntil([this] { return !picker(); }));
    EXPECT_TRUE(engineRunning());
    chooseSource(0);
    // The second time the key is already set: no explanation is shown and the picker comes
    // directly.
    EXPECT_FALSE(question());
    EXPECT_TRUE(settleUntil([this] { return picker() != nullptr; }));
}

TEST_F(PhotoIntakeTest, LimitedAccessCountsAsAuthorised)
{
    DevicePermissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Limited);
    // Limited access opens the picker with no refusal alert.
    EXPECT_TRUE(openPicker());
}

TEST_F(PhotoIntakeTest, EachAnswerToTheRefusalRestartsTheEngine)
{
    // Each round denies access again and stops the engine afresh, so both answers are tested from
    // the same starting state.
    for (size_t button : {0u, 1u}) {
        SCOPED_TRACE(button);
        DevicePermissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Denied);
        explanationsSeen();
        chooseSource(0);
        ASSERT_TRUE(settleUntil([this] { return question() != nullptr; }));
        EXPECT_EQ(question()->presentationTitle(), "");
        EXPECT_EQ(question()->presentationMessage(), "You have disabled Photos access");
        // On this system the refusal lists "Open Settings" first.
        EXPECT_EQ(question()->buttonTitles(), (std::vector<std::string>{"Open Settings", "Cancel"}));
        EXPECT_FALSE(engineRunning());
        ASSERT_TRUE(PresentationRegistry::shared().answerTop(button));
        // Whichever button is pressed, the engine restarts and no picker is shown.
        EXPECT_TRUE(settleUntil([this] { return engineRunning(); }));
        EXPECT_FALSE(picker());
    }
}

TEST_F(PhotoIntakeTest, TheMissingCameraExplainsOnceThenSaysThereIsNoneAndRestartsTheEngine)
{
    // An empty factory means there is no capture source, so the camera is reported unavailable.
    setCaptureSourceFactory({});
    ASSERT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) << "a camera here";
    chooseSource(1);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->presentationTitle(), "Allow access to your Camera");
    EXPECT_EQ(question()->presentationMessage(),
              "You will be prompted to allow access to your camera, please tap yes to enable access!");
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    // Attempt 0 follows the explanation's OK; attempt 1 chooses the camera again, and the
    // explanation is not repeated.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt == 1)
            chooseSource(1);
        ASSERT_TRUE(settleUntil([this] { return question() != nullptr; }));
        EXPECT_EQ(question()->presentationTitle(), qvImagePickerHelper::kNoCameraTitle);
        EXPECT_EQ(question()->presentationMessage(), qvImagePickerHelper::kNoCameraMessage);
        EXPECT_FALSE(engineRunning());
        ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
        EXPECT_TRUE(settleUntil([this] { return engineRunning(); }));
        EXPECT_FALSE(picker());
    }
    // The missing camera is reported without the camera permission ever being asked.
    EXPECT_EQ(DevicePermissions::shared().promptCount(PermissionKind::Camera), 0);
}

// Stands in for a camera that sees a red scene.
class RedScene final : public CaptureSource {
public:
    // The red channel is set to 230 and green and blue stay 0 in every pixel.
    LMRef<Image> capturePicture(std::string&) override
    {
        std::vector<uint8_t> pixels(size_t(kPhotoWidth) * kPhotoHeight * 3, 0);
        for (size_t i = 0; i < pixels.size(); i += 3)
            pixels[i] = 230;
        return Image::imageWithPixels(kPhotoWidth, kPhotoHeight, 8, 24, kPhotoWidth * 3, ColorModel::RGB,
                                      kImageAlphaNone, std::move(pixels));
    }
};

TEST_F(PhotoIntakeTest, ACameraPictureBecomesThePhoto)
{
    setCaptureSourceFactory([](std::string&) { return std::make_unique<RedScene>(); });
    LMSprite* before = layer_->baby();
    explanationsSeen();
    chooseSource(1);
    // Waits until the shutter is enabled, which means the capture source is ready to shoot.
    ASSERT_TRUE(settleUntil([this] { return picker() && picker()->shutterButton() && picker()->shutterButton()->isEnabled(); }));
    EXPECT_EQ(picker()->sourceType(), ImagePickerSourceType::Camera);
    // Taking the camera route asks the camera permission exactly once.
    EXPECT_EQ(DevicePermissions::shared().promptCount(PermissionKind::Camera), 1);
    EXPECT_FALSE(engineRunning());

    picker()->shutterButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    setCaptureSourceFactory({});
    // The engine restarts and the photo is replaced as soon as the shutter fires, before the
    // picker has finished closing.
    EXPECT_TRUE(engineRunning());
    ASSERT_NE(layer_->baby(), before);
    EXPECT_FALSE(layer_->finalSprite3()) << "the next frame sketches the new photo";
    EXPECT_TRUE(settleUntil([this] { return !picker(); }));
}

TEST_F(PhotoIntakeTest, CancelRestartsTheEngineAndMoreOpensTheAboutScreen)
{
    // Cancel restarts the engine with no further question.
    chooseSource(3);
    EXPECT_TRUE(engineRunning());
    EXPECT_FALSE(question());

    chooseSource(2);
    EXPECT_FALSE(question());
    EXPECT_TRUE(layer_->aboutController()->isDisplayed());
    // More opens the about screen, which keeps the engine paused.
    EXPECT_FALSE(engineRunning()) << "the about screen stops the engine under it";
}

TEST_F(PhotoIntakeTest, CancelledPickerKeepsThePhotoAndRestartsTheEngine)
{
    LMSprite* before = layer_->baby();
    ASSERT_TRUE(openPicker());
    // Captures log lines written from here on.
    CaptureLog log;
    picker()->cancel();
    EXPECT_TRUE(engineRunning());
    EXPECT_TRUE(log.contains("dismissModalViewController animated!"));
    EXPECT_TRUE(settleUntil([this] { return !picker(); }));
    EXPECT_EQ(layer_->baby(), before);
}

TEST_F(PhotoIntakeTest, UnreadablePickKeepsThePhotoAndShowsTheProblemAtMostOncePerFourSeconds)
{
    // The first 200 bytes of a valid JPEG: a truncated file that the scene cannot decode.
    pictures_.write("broken.jpg", blackCornerJpeg(0).substr(0, 200));
    LMSprite* before = layer_->baby();
    ASSERT_TRUE(waitForSketch());
    ASSERT_TRUE(openPicker());
    picker()->pickImageAtPath(pictures_.file("broken.jpg"));
    EXPECT_TRUE(engineRunning());
    EXPECT_EQ(layer_->baby(), before);
    // The failed pick leaves both the photo and the finished sketch untouched.
    EXPECT_TRUE(layer_->finalSprite3());
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->presentationTitle(), "Problem accessing image");
    EXPECT_EQ(question()->presentationMessage(),
              "If you've recently upgraded to iOS4, please try re-syncing your Photo Library images through "
              "iTunes and trying again.");
    EXPECT_EQ(question()->buttonTitles(), std::vector<std::string>{"OK"});
    // The picker is allowed to close before the alert is answered, so no alert remains for the
    // checks below.
    ASSERT_TRUE(settleUntil([this] { return !picker(); }));
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));

    // Within 4 s a second failure shows nothing more; afterwards it shows again.
    layer_->showProblem();
    EXPECT_FALSE(question());
    // Once a full kProblemPause has passed, the next failure is reported again.
    clock_->advance(HelloWorld::kProblemPause);
    RunLoop::main()->runUntilIdle();
    layer_->showProblem();
    EXPECT_TRUE(question());
}

TEST_F(PhotoIntakeTest, DirectRouteShowsThePickerAtOnceOrSaysThereIsNoCamera)
{
    // The direct route shows no explanation and asks for no permission, and the picker is there
    // without any settling.
    layer_->showImagePickerWithSourceType(ImagePickerSourceType::PhotoLibrary);
    EXPECT_FALSE(engineRunning());
    EXPECT_FALSE(question()) << "no explanation on this route";
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker()->delegate(), layer_);
    EXPECT_FALSE(picker()->allowsEditing());
    EXPECT_EQ(DevicePermissions::shared().promptCount(PermissionKind::PhotoLibrary), 0);
    picker()->cancel();
    ASSERT_TRUE(settleUntil([this] { return !picker(); }));

    setCaptureSourceFactory({});
    // With no camera, this route never stops the engine and raises the no-camera alert in place of
    // a picker.
    layer_->showImagePickerWithSourceType(ImagePickerSourceType::Camera);
    EXPECT_TRUE(engineRunning());
    EXPECT_FALSE(picker());
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->presentationTitle(), qvImagePickerHelper::kNoCameraTitle);
}

// Systems before 8.0: old-style alerts told apart by their tags, and no permission question.
class OldSystemPhotoIntakeTest : public PhotoIntakeTest {
protected:
    void SetUp() override
    {
        // The version changes after the scene has started; the alerts in these tests are raised
        // later.
        PhotoIntakeTest::SetUp();
        useSystemVersion("7.1");
    }

    // Null when the top presentation is not an AlertView.
    AlertView* oldStyleAlert() const { return dynamic_cast<AlertView*>(question()); }
};

TEST_F(OldSystemPhotoIntakeTest, ExplanationIsAnOldStyleAlertWhoseOKShowsThePicker)
{
    chooseSource(0);
    ASSERT_TRUE(oldStyleAlert());
    EXPECT_EQ(oldStyleAlert()->tag(), qvImagePickerHelper::kExplanationAlertTag);
    EXPECT_EQ(oldStyleAlert()->title(), "Allow access to your Photo Library");
    EXPECT_EQ(oldStyleAlert()->message(),
              "You will be prompted to allow access to your photo albums, please tap yes to enable access!");
    EXPECT_EQ(oldStyleAlert()->buttonTitles(), std::vector<std::string>{"OK"});
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(qvImagePickerHelper::kPhotoPromptKey), "Yes");
    EXPECT_FALSE(picker());

    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    // On the old system the picker follows OK directly, with no permission prompt (count 0) and no
    // settling.
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker()->delegate(), layer_);
    EXPECT_EQ(DevicePermissions::shared().promptCount(PermissionKind::PhotoLibrary), 0);
    picker()->cancel();
    ASSERT_TRUE(settleUntil([this] { return !picker(); }));

    chooseSource(0);
    EXPECT_FALSE(question()) << "the explanation shows once";
    EXPECT_TRUE(picker());
}

TEST_F(OldSystemPhotoIntakeTest, MissingCameraAfterTheExplanationSaysSoAndRestartsTheEngine)
{
    setCaptureSourceFactory({});
    chooseSource(1);
    ASSERT_TRUE(oldStyleAlert());
    EXPECT_EQ(oldStyleAlert()->tag(), qvImagePickerHelper::kExplanationAlertTag);
    EXPECT_EQ(oldStyleAlert()->title(), "Allow access to your Camera");
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    ASSERT_TRUE(oldStyleAlert());
    EXPECT_EQ(oldStyleAlert()->title(), qvImagePickerHelper::kNoCameraTitle);
    EXPECT_FALSE(engineRunning());
    ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
    EXPECT_TRUE(engineRunning());
    EXPECT_FALSE(picker());
}

TEST_F(OldSystemPhotoIntakeTest, RefusalCarriesItsTagAndButtonOneOpensTheSettingsPage)
{
    // Drives the helper directly with the layer as its delegate, so the refusal appears without
    // the sheet.
    qvImagePickerHelper& helper = qvImagePickerHelper::sharedInstance();
    helper.setDelegate(layer_);
    for (const int64_t button : {0, 1}) {
        SCOPED_TRACE(button);
        DevicePermissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, AuthorizationStatus::Denied);
        layer_->stopLumara();
        helper.libraryImagePicker(ImagePickerSourceType::PhotoLibrary, host_->rootViewController());
        ASSERT_TRUE(settleUntil([this] { return question() != nullptr; }));
        ASSERT_TRUE(oldStyleAlert());
        EXPECT_EQ(oldStyleAlert()->tag(), qvImagePickerHelper::kAccessDeniedAlertTag);
        EXPECT_EQ(oldStyleAlert()->message(), "You have disabled Photos access");
        // On the old system "OK" comes first and "Open Settings" is button 1.
        EXPECT_EQ(oldStyleAlert()->buttonTitles(), (std::vector<std::string>{"OK", "Open Settings"}));
        // The settings page has no program here: the opener refuses it with its log line.
        CaptureLog log;
        ASSERT_TRUE(PresentationRegistry::shared().answerTop(size_t(button)));
        // Only button 1 attempts to open the settings page, so only it leaves the opener's refusal
        // line in the log.
        EXPECT_EQ(log.contains("URLOpener: refused to open"), button == 1);
        EXPECT_TRUE(engineRunning());
        EXPECT_FALSE(picker());
    }
}

class TabletPhotoIntakeTest : public PhotoIntakeTest {
    // Reruns the intake fixture on a Tablet device class.
    DeviceClass deviceClass() const override { return DeviceClass::Tablet; }
};

// How the explanation and then the picker are presented on each system, from a key window.
TEST_F(TabletPhotoIntakeTest, PickerAndAlertsTakeTheTabletFormOfTheSystem)
{
    // For each system version: the alert's style and anchor, then the picker's style and whether
    // the status bar ends up hidden.
    struct Case {
        const char* system;
        ModalPresentationStyle alertStyle;
        bool alertFromView;  // anchored on the root view, else not anchored
        double alertShift;   // the anchor's x in view widths
        ModalPresentationStyle pickerStyle;
        bool statusBarHidden;
    };
    const Case cases[] = {
        {"12.0", ModalPresentationStyle::FullScreen, true, 0, ModalPresentationStyle::OverFullScreen, false},
        {"9.0", ModalPresentationStyle::FullScreen, true, 0, ModalPresentationStyle::OverFullScreen, false},
        {"8.4", ModalPresentationStyle::Popover, true, -0.7, ModalPresentationStyle::OverFullScreen, true},
        // Presented modally in the alert's own form.
        {"8.0", ModalPresentationStyle::OverFullScreen, false, 0, ModalPresentationStyle::Popover, true},
    };
    // The window is made key first, since the picker may be anchored on it.
    host_->window()->makeKeyWindow();
    ViewController* root = host_->rootViewController();
    const Size rootSize = root->view()->bounds().size;
    const Rect windowBounds = host_->window()->bounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        useSystemVersion(c.system);
        // Removing the prompt key makes every case show the explanation again.
        UserDefaults::standardUserDefaults()->removeObjectForKey(qvImagePickerHelper::kPhotoPromptKey);
        // Shows the status bar before each case, so statusBarHidden reflects only that case.
        Application::sharedApplication().setStatusBarHidden(false);
        chooseSource(0);
        auto* alert = dynamic_cast<AlertController*>(root->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->modalPresentationStyle(), c.alertStyle);
        const PopoverPresentation& alertAnchor = alert->popoverPresentationController();
        EXPECT_EQ(alertAnchor.sourceView.get(), c.alertFromView ? root->view() : nullptr);
        if (c.alertFromView) {
            // The anchor's x is alertShift root widths; for a root 1000 wide, 8.4 gives x = -700,
            // while the other anchored cases give 0.
            EXPECT_EQ(alertAnchor.sourceRect, (Rect{{c.alertShift * rootSize.width, 0}, rootSize}));
        }

        ASSERT_TRUE(PresentationRegistry::shared().answerTop(0));
        ASSERT_TRUE(settleUntil([this] { return picker() != nullptr; }));
        EXPECT_EQ(picker()->modalPresentationStyle(), c.pickerStyle);
        const PopoverPresentation& pickerAnchor = picker()->popoverPresentationController();
        // A popover picker is anchored on the root view, and any other style on the window; the
        // rect is the window bounds in every case.
        EXPECT_EQ(pickerAnchor.sourceView.get(), c.pickerStyle == ModalPresentationStyle::Popover
                                                     ? root->view()
                                                     : static_cast<View*>(host_->window()));
        EXPECT_EQ(pickerAnchor.sourceRect, windowBounds);
        EXPECT_EQ(Application::sharedApplication().isStatusBarHidden(), c.statusBarHidden);
        picker()->cancel();
        ASSERT_TRUE(settleUntil([this] { return !picker(); }));
    }
    // Leaves the shared status bar shown for later tests.
    Application::sharedApplication().setStatusBarHidden(false);
}

struct OrientationCase {
    uint16_t exif;
    // turned means a quarter turn, so the upright photo is 32 × 64.
    bool turned;  // a quarter turn: the upright photo is as tall as the stored one is wide
    bool blackRight, blackBottom;  // where the stored top-left quarter shows once upright
};

class PhotoIntakeOrientationTest : public PhotoIntakeTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(PhotoIntakeOrientationTest, PickedPhotoIsShownUprightAndReplacesTheSketch)
{
    const OrientationCase c = GetParam();
    pictures_.write("photo.jpg", blackCornerJpeg(c.exif));
    ASSERT_TRUE(waitForSketch());
    const Point oldPosition = layer_->baby()->position();
    ASSERT_TRUE(openPicker());
    picker()->pickImageAtPath(pictures_.file("photo.jpg"));
    EXPECT_TRUE(engineRunning());
    EXPECT_FALSE(layer_->finalSprite3());
    EXPECT_TRUE(layer_->firstThresh());
    EXPECT_FALSE(layer_->problemShown());
    EXPECT_TRUE(settleUntil([this] { return !picker(); }));

    // For example, a turned case expects 32 × 64 and an unturned one 64 × 32.
    const Size upright = c.turned ? SizeMake(kPhotoHeight, kPhotoWidth) : SizeMake(kPhotoWidth, kPhotoHeight);
    EXPECT_EQ(layer_->baby()->contentSize(), upright);
    EXPECT_EQ(layer_->baby()->position(), oldPosition);
    // The frame without a sketch shows the photo at the canvas centre: probe each quarter's middle.
    frame();
    LMRef<Image> shown = targetImage();
    // Probes sit a quarter of the upright size either side of the canvas centre: unturned, that is
    // ±16 in x and ±8 in y.
    const int cx = static_cast<int>(layer_->size().width / 2), cy = static_cast<int>(layer_->size().height / 2);
    const int dx = static_cast<int>(upright.width / 4), dy = static_cast<int>(upright.height / 4);
    for (const bool right : {false, true}) {
        for (const bool bottom : {false, true}) {
            const int seen = brightness(shown->pixelAt(right ? cx + dx : cx - dx, bottom ? cy + dy : cy - dy));
            // Exactly one probe, the one in the quarter where the stored black corner lands,
            // should read dark.
            const bool black = right == c.blackRight && bottom == c.blackBottom;
            EXPECT_EQ(seen < 128, black) << "right " << right << " bottom " << bottom << ": " << seen;
        }
    }
}

// Per the table, 0 and 1 keep the corner top-left, 2 moves it right, 3 right and bottom, and 4
// bottom; 5 to 8 also turn the photo.
INSTANTIATE_TEST_SUITE_P(ExifOrientations, PhotoIntakeOrientationTest,
                         ::testing::Values(OrientationCase{0, false, false, false}, OrientationCase{1, false, false, false},
                                           OrientationCase{2, false, true, false}, OrientationCase{3, false, true, true},
                                           OrientationCase{4, false, false, true}, OrientationCase{5, true, false, false},
                                           OrientationCase{6, true, true, false}, OrientationCase{7, true, true, true},
                                           OrientationCase{8, true, false, true}));

TEST_F(PhotoIntakeTest, PickAfterAThresholdSketchChoosesANewThresholdAndDropsThePaint)
{
    pictures_.write("photo.jpg", blackCornerJpeg(0));
    // A threshold effect leaves firstThresh false once its sketch is done; picking a photo sets it
    // back to true.
    layer_->setCurrentSketchEffect(kEffectInkThreshold);
    ASSERT_TRUE(waitForSketch());
    ASSERT_FALSE(layer_->firstThresh());
    layer_->setPaintPresent(true);
    ASSERT_TRUE(openPicker());
    picker()->pickImageAtPath(pictures_.file("photo.jpg"));
    EXPECT_TRUE(layer_->firstThresh());
    // The pick also drops any paint that was present.
    EXPECT_FALSE(layer_->paintPresent());
}

} // namespace
