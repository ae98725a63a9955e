/*
 * Tests the application's life cycle through the test driver. For each event the delegate is
 * called first and the matching notification is posted after it. RecordingDelegate and an observer
 * of all notifications write these into one shared log as d: and n: lines. State changes follow a
 * fixed path. Going to the background resigns active first, becoming active from the background
 * enters the foreground first, and an event for the state already held is dropped. Each test
 * starts and ends with a driver reset, so the shared application starts inactive with no delegate
 * and default settings.
 */
#include "app/Application.h"
#include "app/ApplicationDriver.h"
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes "d:<event>" for each delegate call into a shared log.
class RecordingDelegate : public ApplicationDelegate {
public:
    // Keeps a reference to the fixture's log, which must outlive the delegate.
    explicit RecordingDelegate(std::vector<std::string>& log) : log_(log) {}

    bool applicationDidFinishLaunchingWithOptions(Application&, const PropertyValue::Dictionary& options) override
    {
        log_.push_back("d:DidFinishLaunching");
        launchOptions = options;
        // Answers false so the launch test can see that the driver passes the delegate's answer
        // through.
        return false;
    }
    void applicationWillResignActive(Application&) override { log_.push_back("d:WillResignActive"); }
    void applicationDidEnterBackground(Application&) override { log_.push_back("d:DidEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { log_.push_back("d:WillEnterForeground"); }
    void applicationDidBecomeActive(Application& app) override
    {
        log_.push_back("d:DidBecomeActive");
        // Records the state during the call, showing it is already Active by the time the delegate
        // is told.
        stateSeenWhenActive = app.applicationState();
    }
    void applicationDidReceiveMemoryWarning(Application&) override { log_.push_back("d:DidReceiveMemoryWarning"); }
    void applicationWillTerminate(Application&) override { log_.push_back("d:WillTerminate"); }
    void applicationSignificantTimeChange(Application&) override { log_.push_back("d:SignificantTimeChange"); }
    // This and the next three calls record their arguments but write no log line, so only the
    // stored values are checked.
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::vector<uint8_t>& t) override
    {
        token = t;
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const PlatformError& e) override
    {
        errorCode = e.code;
    }
    void applicationDidReceiveRemoteNotification(Application&, const PropertyValue::Dictionary& p) override { payload = p; }
    bool applicationOpenURL(Application&, const std::string& url, const PropertyValue::Dictionary&) override
    {
        openedURL = url;
        return true;
    }

    PropertyValue::Dictionary launchOptions;
    ApplicationState stateSeenWhenActive = ApplicationState::Background;
    std::vector<uint8_t> token;
    int64_t errorCode = 0;
    PropertyValue::Dictionary payload;
    std::string openedURL;

private:
    std::vector<std::string>& log_;
};

// Notifications are logged as "n:<event>", the name without "UIApplication" and "Notification".
std::string shortName(const std::string& name)
{
    const std::string prefix = "UIApplication", suffix = "Notification";
    // Cuts both parts by length, for example UIApplicationDidBecomeActiveNotification becomes
    // DidBecomeActive.
    return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets first so state left by earlier tests is gone before the delegate is set.
        ApplicationDriver::reset();
        delegate_ = LMRef<RecordingDelegate>::adopt(new RecordingDelegate(log_));
        Application::sharedApplication().setDelegate(delegate_);
        // An empty name with the application as sender observes every notification the application
        // posts.
        observer_ = NotificationCenter::defaultCenter()->addObserver("", &Application::sharedApplication(),
            [this](const Notification& note) { log_.push_back("n:" + shortName(note.name)); });
    }
    void TearDown() override
    {
        // Removes the observer first, so nothing is logged once the test is over.
        observer_.reset();
        ApplicationDriver::reset();
    }

    Application& app() { return Application::sharedApplication(); }

    std::vector<std::string> log_;
    LMRef<RecordingDelegate> delegate_;
    ObserverToken observer_;
};

TEST_F(ApplicationTest, LaunchCallsTheDelegateThenPostsThenBecomesActive)
{
    // The options carry a URL so the test can check they reach the delegate and the notification's
    // user info unchanged.
    const PropertyValue::Dictionary options{{kApplicationLaunchOptionsURLKey, "https://example.org/x"}};
    PropertyValue::Dictionary posted;
    ObserverToken launchObserver = NotificationCenter::defaultCenter()->addObserver(
        kApplicationDidFinishLaunchingNotification, nullptr, [&](const Notification& note) { posted = note.userInfo; });

    EXPECT_EQ(app().applicationState(), ApplicationState::Inactive);
    // launch returns what the delegate's launch method answered.
    EXPECT_FALSE(ApplicationDriver::launch(options));  // the delegate's answer

    // The delegate's launch call comes first, then its notification, then becoming active with its
    // own delegate call and notification.
    EXPECT_EQ(log_, (std::vector<std::string>{"d:DidFinishLaunching", "n:DidFinishLaunching", "d:DidBecomeActive",
                                              "n:DidBecomeActive"}));
    EXPECT_EQ(delegate_->launchOptions, options);
    EXPECT_EQ(posted, options);
    EXPECT_EQ(delegate_->stateSeenWhenActive, ApplicationState::Active);
    EXPECT_EQ(app().applicationState(), ApplicationState::Active);
}

TEST_F(ApplicationTest, TransitionsFollowThePlatformsPath)
{
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        std::vector<Step> steps;  // after a launch
        std::vector<std::string> expected;
        ApplicationState finalState;
    };
    const Step resign = ApplicationDriver::resignActive, background = ApplicationDriver::enterBackground,
               foreground = ApplicationDriver::enterForeground, active = ApplicationDriver::becomeActive;
    // In the background-twice case, the second background and the resign after it are both
    // dropped, since the application is already in the background.
    const Case cases[] = {
        {"resign", {resign}, {"d:WillResignActive", "n:WillResignActive"}, ApplicationState::Inactive},
        {"background resigns first",
         {background},
         {"d:WillResignActive", "n:WillResignActive", "d:DidEnterBackground", "n:DidEnterBackground"},
         ApplicationState::Background},
        {"back to active enters the foreground first",
         {background, active},
         {"d:WillResignActive", "n:WillResignActive", "d:DidEnterBackground", "n:DidEnterBackground",
          "d:WillEnterForeground", "n:WillEnterForeground", "d:DidBecomeActive", "n:DidBecomeActive"},
         ApplicationState::Active},
        {"foreground alone stays inactive",
         {background, foreground},
         {"d:WillResignActive", "n:WillResignActive", "d:DidEnterBackground", "n:DidEnterBackground",
          "d:WillEnterForeground", "n:WillEnterForeground"},
         ApplicationState::Inactive},
        {"resign then active", {resign, active},
         {"d:WillResignActive", "n:WillResignActive", "d:DidBecomeActive", "n:DidBecomeActive"},
         ApplicationState::Active},
        // Events for the state the application is in already are dropped.
        {"active when active", {active}, {}, ApplicationState::Active},
        {"foreground when active", {foreground}, {}, ApplicationState::Active},
        {"background twice", {background, background, resign},
         {"d:WillResignActive", "n:WillResignActive", "d:DidEnterBackground", "n:DidEnterBackground"},
         ApplicationState::Background},
    };
    for (const auto& c : cases) {
        // Each case calls SetUp and TearDown by hand to get a fresh application, delegate and
        // observer; the fixture's own calls wrap the whole loop.
        SetUp();
        ApplicationDriver::launch();
        // The launch's lines are cleared so each expected list holds only the lines its steps
        // produce.
        log_.clear();
        for (const auto& step : c.steps)
            step();
        EXPECT_EQ(log_, c.expected) << c.name;
        EXPECT_EQ(app().applicationState(), c.finalState) << c.name;
        TearDown();
    }
}

TEST_F(ApplicationTest, OtherEventsReachTheDelegateBeforeTheirNotification)
{
    // These events need no launch; each still gives a delegate line followed by its notification
    // line.
    ApplicationDriver::receiveMemoryWarning();
    ApplicationDriver::significantTimeChange();
    ApplicationDriver::terminate();
    EXPECT_EQ(log_, (std::vector<std::string>{"d:DidReceiveMemoryWarning", "n:DidReceiveMemoryWarning",
                                              "d:SignificantTimeChange", "n:SignificantTimeChange", "d:WillTerminate",
                                              "n:WillTerminate"}));
}

TEST_F(ApplicationTest, RemoteNotificationsAndURLsReachTheDelegate)
{
    EXPECT_FALSE(app().isRegisteredForRemoteNotifications());
    app().registerForRemoteNotifications();
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());

    // The token bytes, the error code and the payload must reach the delegate unchanged.
    ApplicationDriver::deliverDeviceToken({0xde, 0xad, 0xbe, 0xef});
    ApplicationDriver::deliverRegistrationError({"push", 3010, "no push service"});
    const PropertyValue::Dictionary payload{{"aps", PropertyValue::Dictionary{{"alert", "New App: Tintaro"}}}};
    ApplicationDriver::deliverRemoteNotification(payload);

    EXPECT_EQ(delegate_->token, (std::vector<uint8_t>{0xde, 0xad, 0xbe, 0xef}));
    EXPECT_EQ(delegate_->errorCode, 3010);
    EXPECT_EQ(delegate_->payload, payload);
    // openURL answers what the delegate's applicationOpenURL returns, which is true here.
    EXPECT_TRUE(ApplicationDriver::openURL("grafona://open"));
    EXPECT_EQ(delegate_->openedURL, "grafona://open");
}

TEST_F(ApplicationTest, WithoutADelegateEventsOnlyPost)
{
    app().setDelegate(nullptr);
    // Without a delegate, launch answers true and openURL answers false, and only the
    // notifications appear in the log.
    EXPECT_TRUE(ApplicationDriver::launch());
    EXPECT_FALSE(ApplicationDriver::openURL("grafona://open"));
    EXPECT_EQ(log_, (std::vector<std::string>{"n:DidFinishLaunching", "n:DidBecomeActive"}));
}

TEST_F(ApplicationTest, ResetGivesAFreshApplication)
{
    ApplicationDriver::launch();
    app().setApplicationIconBadgeNumber(3);
    app().setStatusBarHidden(true);
    app().setIdleTimerDisabled(true);
    app().setNetworkActivityIndicatorVisible(true);
    app().registerForRemoteNotifications();
    app().openURL("https://example.org");

    // The reset must undo everything set above: the delegate, the state, the badge, the status
    // bar, the idle timer, the activity indicator, push registration and the opener's list.
    ApplicationDriver::reset();

    EXPECT_EQ(app().delegate(), nullptr);
    EXPECT_EQ(app().applicationState(), ApplicationState::Inactive);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(app().isStatusBarHidden());
    EXPECT_FALSE(app().isIdleTimerDisabled());
    EXPECT_FALSE(app().isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(app().isRegisteredForRemoteNotifications());
    EXPECT_TRUE(app().urlOpener().openedURLs().empty());
}

} // namespace
