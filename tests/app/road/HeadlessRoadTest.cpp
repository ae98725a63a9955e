// The headless road end to end: a photo in, a saved sketch out.

#include "road/HeadlessRoad.h"

#include "effects/ImageConversions.h"
#include "effects/SketchEffects.h"
#include "launch/ApplicationRun.h"
#include "scene/HelloWorld.h"

#include "../../framework/FrameworkTestEnvironment.h"

#include "director/LMDirector.h"
#include "director/LMConfiguration.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "touch/LMTouchDispatcher.h"

#include "app/ApplicationDriver.h"
#include "foundation/Bundle.h"
#include "foundation/DeviceProfile.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "textures/LMTextureCache.h"
#include "window/EAGLContext.h"
#include "services/LocalNotificationCenter.h"
#include "services/PhotoLibrary.h"
#include "ui/ImageNamed.h"
#include "ui/PresentationRegistry.h"

#include "NotificationRecorder.h"
#include "PrivateSessionBus.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets its own data and pictures folders and environment variables that point the
// program at them. The loop tests call TearDown then SetUp between cases; data_ and pictures_ are
// members that are not recreated, so the photo and earlier sketches stay in place for the next
// case.
class HeadlessRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variables are set before the bundle and the standard defaults are reset, so both are
        // reset with the new locations in place; the defaults are rooted in data_'s folder.
        environment_.set("GRAFONA_RESOURCES", GRAFONA_BUNDLE_DIR);
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("GRAFONA_SHARED_DIR", (data_.path() + "/shared").c_str());
        Bundle::resetMainBundle();
        UserDefaults::resetStandardUserDefaults(data_.path());
        // The phone profile is what the tests rely on when they call a 320 by 480 photo
        // canvas-sized.
        DeviceProfile::setCurrent(DeviceProfile::forClass(DeviceClass::Phone));
    }

    // Drops what a run leaves behind: the driver, pending presentations, the engine's shared
    // director, scheduler, action manager, touch dispatcher and texture cache, the notification
    // centre, main run loop, configuration, GL context, device profile, defaults, bundle and named
    // images. Without this a second run in the same test would find the first run's singletons.
    void TearDown() override
    {
        ApplicationDriver::reset();
        PresentationRegistry::shared().clear();
        LMDirector::purgeSharedDirector();
        LMScheduler::purgeSharedScheduler();
        LMActionManager::purgeSharedManager();
        LMTouchDispatcher::purgeSharedDispatcher();
        LMTextureCache::purgeSharedTextureCache();
        forgetFrameworkInstances();
        NotificationCenter::purgeDefaultCenter();
        RunLoop::purgeMain();
        LMConfiguration::purgeSharedConfiguration();
        EAGLContext::setCurrentContext(nullptr);
        DeviceProfile::resetCurrent();
        UserDefaults::resetStandardUserDefaults();
        Bundle::resetMainBundle();
        purgeImagesNamed();
    }

    // Runs the program headless with the road, answering its status and what it printed on
    // standard output. The pictures go to `picturesFolder` under the fixture's pictures folder.
    int run(const std::string& photo, int effect, std::optional<int> paper, std::string& printed,
            const std::string& picturesFolder = "")
    {
        LaunchOptions options;
        options.display = DisplayMode::Headless;
        // An empty name means the fixture's pictures folder itself; any other name is a folder
        // under it.
        options.picturesFolder = picturesFolder.empty() ? pictures_.path() : pictures_.file(picturesFolder);
        options.photo = photo;
        options.effect = effect;
        options.paper = paper;
        options.sceneFactory = HelloWorld::scene;
        // The scene factory and the headless road are handed in as functions, so runApplication
        // drives the same launch path with the road plugged in.
        options.headlessRoad = runHeadlessRoad;
        // Only runApplication is captured, so `printed` holds just what the run wrote; the tests
        // take its first line as the saved sketch's path.
        testing::internal::CaptureStdout();
        const int status = runApplication(options);
        printed = testing::internal::GetCapturedStdout();
        return status;
    }

    ScopedEnvironment environment_;
    TempFolder data_;
    TempFolder pictures_;
};

// The L1 norm sums the absolute differences of all values; dividing by pixels times channels gives
// the mean difference per value on the 0 to 255 scale. For example, two 3-channel images that
// differ by 10 in every value give 10. cv::norm needs both images to have the same size and type.
double meanDifference(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_L1) / static_cast<double>(a.total() * a.channels());
}

// The dark square spans x 100 to 219 and y 180 to 299, so its centre is (160, 240), the pixel read
// as `centre` below; (10, 10) lies outside it.
TEST_F(HeadlessRoadTest, AGeneratedPhotoIsSketchedOnTheAskedPaperAndSaved)
{
    // Canvas-sized, so the photo covers the paper everywhere.
    cv::Mat pixels(480, 320, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    pixels(cv::Rect(100, 180, 120, 120)).setTo(cv::Scalar(20, 20, 20, 255));
    const std::string photo = pictures_.file("photo.png");
    ASSERT_TRUE(imageFromPremultipliedRGBA(pixels)->writePNGToFile(photo));

    std::string printed;
    // Effect kEffectInkThreshold on paper 3; status 0 is success.
    ASSERT_EQ(run(photo, kEffectInkThreshold, 3, printed), 0);
    ASSERT_FALSE(printed.empty());
    const std::string saved = printed.substr(0, printed.find('\n'));
    // The sketch goes straight into the pictures folder, next to the photo.
    EXPECT_EQ(std::filesystem::path(saved).parent_path(), std::filesystem::path(pictures_.path()));
    LMRef<Image> sketch = Image::imageWithContentsOfFile(saved);
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->pixelWidth(), 320);
    EXPECT_EQ(sketch->pixelHeight(), 480);
    // The ink of the square lies on paper 3: black at the square, equal elsewhere.
    const cv::Mat canvas = CreateIplImageFromUIImageRGB(*sketch);
    const cv::Mat paper = CreateIplImageFromUIImageRGB(*imageNamed("gf1_paper_3.png"));
    // A mean difference above 5 shows the canvas is more than the bare paper.
    EXPECT_GT(meanDifference(canvas, paper), 5);
    const cv::Vec3b centre = canvas.at<cv::Vec3b>(240, 160);
    // A sum under 30 means all three channels are near black.
    EXPECT_LT(centre[0] + centre[1] + centre[2], 30);
    const cv::Vec3b corner = canvas.at<cv::Vec3b>(10, 10), paperCorner = paper.at<cv::Vec3b>(10, 10);
    // Only the first channel is compared, within 3, at a point the square does not reach.
    EXPECT_NEAR(corner[0], paperCorner[0], 3);
}

TEST_F(HeadlessRoadTest, AnEffectSeveralPressesAwayIsSavedAsThatEffectMakesIt)
{
    // Canvas-sized, so the snapshot is the photo as the canvas draws it.
    cv::Mat pixels(480, 320, CV_8UC4, cv::Scalar(230, 230, 230, 255));
    pixels(cv::Rect(70, 110, 180, 180)).setTo(cv::Scalar(30, 60, 90, 255));
    pixels(cv::Rect(40, 330, 240, 80)).setTo(cv::Scalar(120, 20, 20, 255));
    const std::string photo = pictures_.file("photo.png");
    ASSERT_TRUE(imageFromPremultipliedRGBA(pixels)->writePNGToFile(photo));
    struct Case {
        int effect;  // 3 and 4 are three presses away either way
        std::optional<int> paper;
        const char* paperFile;
    };
    // The case with no paper is checked against paper 22, the paper a run takes when none is asked
    // for.
    const Case cases[] = {{kEffectEdges, 7, "gf1_paper_7.png"},
                          {kEffectBoxDodgePencil, std::nullopt, "gf1_paper_22.png"},
                          {kEffectColourPencil, 5, "gf1_paper_5.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        std::string printed;
        // Each case is a whole program run, with the same photo.
        ASSERT_EQ(run(photo, c.effect, c.paper, printed), 0);
        LMRef<Image> saved = Image::imageWithContentsOfFile(printed.substr(0, printed.find('\n')));
        ASSERT_TRUE(saved);
        // The expected picture comes from running the effect directly on the original pixels and
        // the named paper, the same inputs the run had but without the canvas in between.
        SketchJob job;
        job.snapshot = pixels;
        job.effect = c.effect;
        job.paper = CreateIplImageFromUIImageRGB(*imageNamed(c.paperFile));
        const SketchResult expected = runSketchEffect(job);
        ASSERT_TRUE(expected.ok);
        // The canvas resamples the photo a little; another effect or paper is far off.
        EXPECT_LT(meanDifference(CreateIplImageFromUIImageRGB(*saved), expected.picture), 3);
        // Resets the singletons before the next case; the sketches saved so far stay in pictures_.
        TearDown();
        SetUp();
    }
}

TEST_F(HeadlessRoadTest, RemindersThatFellDueWhileTheProgramWasClosedAreShownAtStart)
{
    // A private session bus keeps the program's notifications away from the real desktop; an empty
    // address means the daemon did not start.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    // The recorder serves on that bus and keeps each call it receives, so the test can count what
    // the program showed.
    NotificationRecorder desktop(bus.address());
    ASSERT_TRUE(desktop.serving());
    // The program finds the bus through this variable, so it is set before the run.
    environment_.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
    // A store as a previous session would have left it: one reminder already due and one still
    // ahead.
    LocalNotificationState closed;
    closed.status = NotificationAuthorizationStatus::Authorized;
    closed.scheduled.resize(2);
    closed.scheduled[0].fireDate = 1'000'000'000;  // in 2001
    closed.scheduled[0].alertBody = "Your sketch misses you";
    closed.scheduled[1].fireDate = 4'000'000'000;  // in 2096
    closed.scheduled[1].alertBody = "Not yet";
    ASSERT_TRUE(writeLocalNotificationState(closed, localNotificationStorePath()));
    LocalNotificationCenter::shared().reset();  // what this start finds

    std::string printed;
    // An empty photo with effect 0 and no paper is the plain start, the same request the
    // default-photo test makes.
    ASSERT_EQ(run("", 0, std::nullopt, printed), 0);
    // Exactly one call: the due reminder is shown and the future one is not.
    ASSERT_EQ(desktop.calls().size(), 1u);
    EXPECT_EQ(desktop.calls()[0].body, "Your sketch misses you");
    const std::optional<LocalNotificationState> left = readLocalNotificationState(localNotificationStorePath());
    ASSERT_TRUE(left);
    // The store keeps only the undelivered reminder, compared field by field.
    EXPECT_EQ(left->scheduled, std::vector<LocalNotification>{closed.scheduled[1]});
}

TEST_F(HeadlessRoadTest, WithoutArgumentsTheDefaultPhotoIsSketched)
{
    std::string printed;
    ASSERT_EQ(run("", 0, std::nullopt, printed), 0);
    // One entry: the run saved its sketch and put nothing else there.
    EXPECT_EQ(pictures_.entries().size(), 1u);
    LMRef<Image> sketch = Image::imageWithContentsOfFile(printed.substr(0, printed.find('\n')));
    ASSERT_TRUE(sketch);
    const cv::Mat paper = CreateIplImageFromUIImageRGB(*imageNamed("gf1_paper_22.png"));
    // Above 5 against paper 22 shows the default photo left ink on the default paper.
    EXPECT_GT(meanDifference(CreateIplImageFromUIImageRGB(*sketch), paper), 5);
}

// A Latin-1 folder name holds no control character: the sketch is saved there, and its path is
// printed as the log would show it.
TEST_F(HeadlessRoadTest, AFolderNameThatIsNotUtf8TakesTheSketch)
{
    std::string printed;
    // The folder name ends in byte 0xE9, which on its own is not valid UTF-8.
    ASSERT_EQ(run("", 0, std::nullopt, printed, "pics-caf\xe9"), 0);
    std::vector<std::string> saved;
    // Listing the directory by its raw byte name proves the folder was created under exactly that
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(pictures_.file("pics-caf\xe9")))
        saved.push_back(entry.path().filename().string());
    ASSERT_EQ(saved.size(), 1u);
    // The printed path has the invalid byte replaced by U+FFFD, keeps the rest byte for byte and
    // ends in a single newline, so stdout carries exactly one line.
    EXPECT_EQ(printed, pictures_.path() + "/pics-caf\uFFFD/" + saved[0] + "\n");
}

TEST_F(HeadlessRoadTest, BadRequestsSaySoAndSaveNothing)
{
    // `status` is the exit status expected, `says` a piece of text standard error must contain,
    // and `picturesFolder` an optional subfolder name.
    struct Case {
        const char* photo;
        int effect;
        std::optional<int> paper;
        int status;
        const char* says;
        const char* picturesFolder = "";
    };
    // An unreadable photo and a missing paper end with status 1; an effect out of range and a bad
    // folder name end with status 2. In the second case the escape byte and the newline of the
    // path are both printed as spaces, so the message stays on one line.
    const Case cases[] = {
        {"/nonexistent/photo.jpg", 0, std::nullopt, 1, "cannot read the photo"},
        {"/nonexistent/\x1b[31m\nGrafona: forged.jpg", 0, std::nullopt, 1,
         "cannot read the photo /nonexistent/ [31m Grafona: forged.jpg"},
        {"", 7, std::nullopt, 2, "the effect must be 0 to 6"},
        {"", 0, 99, 1, "there is no paper 99"},
        // The saved path would be printed with them: a second line, a terminal's colour.
        {"", 0, std::nullopt, 2, "pictures folder", "new\nline"},
        {"", 0, std::nullopt, 2, "[31m red has control characters in its name", "\x1b[31m red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        testing::internal::CaptureStderr();
        std::string printed;
        EXPECT_EQ(run(c.photo, c.effect, c.paper, printed, c.picturesFolder), c.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // No escape byte anywhere in standard error, whatever the request carried.
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        // A refused request prints no path and leaves the pictures folder empty.
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(pictures_.entries().empty());
        TearDown();
        SetUp();
    }
}

} // namespace
