/*
 * Tests how local reminders are scheduled from remote settings, and how a keychain-shared count of
 * registered apps decides whether an app asks for notification permission. Wall-clock time is
 * fixed at kNow through a manual clock, and the notification centre is reset on both ends, so fire
 * dates compare exactly. launch() forgets the framework, writes a host bundle with a given bundle
 * identifier and configures again. freshNotificationCenter() also deletes the centre's stored
 * file. Keychain cases write the stored count directly before the manager reads it.
 */
#include "../FrameworkTestEnvironment.h"

#include "notifications/RegisteredAppCount.h"
#include "notifications/qvLocalNotificationHelper.h"

#include "TestSupport.h"
#include "app/Application.h"
#include "foundation/WallClock.h"
#include "services/Keychain.h"
#include "services/LocalNotificationCenter.h"
#include "ui/PresentationRegistry.h"

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

constexpr double kNow = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
constexpr double kDay = 86'400;
// Used to check that a count already at the top of int64 neither wraps nor lets the app register.
constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();

// The same service and access group as the manager, so values written here are the ones it reads.
Keychain sharedKeychain()
{
    return Keychain(PlovioManager::kKeychainService, PlovioManager::kKeychainAccessGroup);
}

// A fresh process of a host with these remote settings, on a calendar fixed at kNow.
class LocalNotificationsTest : public FrameworkTest {
protected:
    LocalNotificationsTest()
    {
        // Installed before any test code reads the time; the destructor clears it again.
        WallClock::setSource(&calendar_);
        LocalNotificationCenter::shared().reset();
    }
    ~LocalNotificationsTest() override
    {
        WallClock::setSource(nullptr);
        LocalNotificationCenter::shared().reset();
    }

    void launch(const std::map<std::string, std::string>& settings, const std::string& bundleId = "net.plovio.grafona")
    {
        // Forgotten before the bundle is written, so the next configure reads these settings and
        // this bundle identifier.
        forgetFramework();
        writeHostBundle(settings, bundleId);
        CloudApp::configure({});
    }

    // The notification centre of a fresh installation: no schedule and no answer kept.
    void freshNotificationCenter()
    {
        // The file goes before the reset, so the centre cannot reload a schedule or permission
        // answer from an earlier case.
        std::filesystem::remove(data().file("LocalNotifications.plist"));
        LocalNotificationCenter::shared().reset();
    }

    static const std::vector<LocalNotification>& scheduled()
    {
        return LocalNotificationCenter::shared().scheduledLocalNotifications();
    }

    ManualClock calendar_{kNow};
};

// One expected reminder: fire time in seconds, badge number and text.
struct Reminder {
    double fireDate;
    int64_t badge;
    std::string body;
};

// Day n fires at kNow plus n days, and days pair with texts in order up to the shorter list: days
// 2,5 with texts a,b,c give a at +2 days and b at +5 days. Badges are 0 for the first two
// positions and 1 from the third on. An unreadable day keeps its position, so
// 1,99999999999999999999,3 schedules a and c, and c, being third, gets badge 1.
TEST_F(LocalNotificationsTest, SchedulingFollowsTheRemoteDaysOnePerText)
{
    struct Case {
        const char* name;
        const char* enabled;
        const char* days;
        std::vector<std::string> texts;
        std::vector<Reminder> expected;
    };
    const std::vector<Case> cases = {
        {"switched off", "false", "1,2,3", {"a", "b", "c"}, {}},
        {"no remote days", "true", "", {"a", "b"}, {}},
        {"more days than texts", "true", "1,3,7", {"a", "b"}, {{kNow + kDay, 0, "a"}, {kNow + 3 * kDay, 0, "b"}}},
        {"more texts than days", "true", "2,5", {"a", "b", "c"}, {{kNow + 2 * kDay, 0, "a"}, {kNow + 5 * kDay, 0, "b"}}},
        {"badges from the third on", "true", "1,2,3,10",
         {"a", "b", "c", "d"},
         {{kNow + kDay, 0, "a"}, {kNow + 2 * kDay, 0, "b"}, {kNow + 3 * kDay, 1, "c"}, {kNow + 10 * kDay, 1, "d"}}},
        {"out-of-range day skipped in its place", "true", "1,99999999999999999999,3",
         {"a", "b", "c"},
         {{kNow + kDay, 0, "a"}, {kNow + 3 * kDay, 1, "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch({{"plovio_notifications_enabled", c.enabled}, {"notifications_fixed_days", c.days}});
        freshNotificationCenter();
        CaptureLog log;
        // The host's own days give way to the remote ones.
        qvLocalNotificationHelper::sharedInstance().localNotificationSetup(Application::sharedApplication(), {"40", "41", "42"},
                                                                           c.texts);
        ASSERT_EQ(scheduled().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const LocalNotification& n = scheduled()[i];
            EXPECT_DOUBLE_EQ(n.fireDate, c.expected[i].fireDate) << i;
            EXPECT_EQ(n.applicationIconBadgeNumber, c.expected[i].badge) << i;
            EXPECT_EQ(n.alertBody, c.expected[i].body) << i;
            EXPECT_EQ(n.repeatInterval, NotificationRepeat::None);
            EXPECT_EQ(n.timeZone, "") << "the default time zone";
        }
        // The log shows whether setup ran: only the disabled message when off, and both markers
        // when on, even if no day is given.
        const bool enabled = std::string(c.enabled) == "true";
        EXPECT_EQ(log.contains("Notifications disabled"), !enabled);
        EXPECT_EQ(log.contains("** Local notification Setup start **"), enabled);
        EXPECT_EQ(log.contains("** Local notification Setup finished **"), enabled);
    }
}

// A second setup adds to the schedule instead of replacing it. Becoming active empties the
// schedule and zeroes the badge, and receiving a notification zeroes the badge too.
TEST_F(LocalNotificationsTest, SchedulingAddsToEarlierRemindersAndBecomingActiveCancelsThem)
{
    launch({{"plovio_notifications_enabled", "true"}, {"notifications_fixed_days", "1"}});
    qvLocalNotificationHelper& helper = qvLocalNotificationHelper::sharedInstance();
    Application& application = Application::sharedApplication();
    helper.localNotificationSetup(application, {}, {"first"});
    helper.localNotificationSetup(application, {}, {"second"});
    EXPECT_EQ(scheduled().size(), 2u);
    application.setApplicationIconBadgeNumber(3);
    helper.appBecameActiveNotificationSetup(application);
    EXPECT_TRUE(scheduled().empty());
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    application.setApplicationIconBadgeNumber(1);
    helper.recievedLocalNotificationSetup(application, LocalNotification{});
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

// A leading whole number of days is read after any spaces, and text with no digits counts as 0. An
// offset of 3652059 days (315,537,897,600 s) is accepted, while 3652060 days is rejected, and so
// is the same count below zero. 24856 days is 2,147,558,400 s, above the largest signed 32-bit
// value of 2,147,483,647, so the offset has to be computed in 64 bits.
TEST_F(LocalNotificationsTest, DayOffsetsAreWholeDaysIn64BitsWithinTheDatesThePlatformHolds)
{
    struct Case {
        const char* day;
        std::optional<double> offset;
    };
    const Case cases[] = {
        {"0", 0},
        {"24855", 2'147'472'000.0},
        {"24856", 2'147'558'400.0},  // past 32-bit seconds
        {"36500", 3'153'600'000.0},
        {" 2 days", 2 * kDay},
        {"abc", 0},
        {"-1", -kDay},
        {"3652059", 315'537'897'600.0},  // the span of years 1 to 9999
        {"3652060", std::nullopt},
        {"-3652060", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const std::optional<double> fireDate = qvLocalNotificationHelper::fireDateForDay(kNow, c.day);
        ASSERT_EQ(fireDate.has_value(), c.offset.has_value());
        if (fireDate) {
            EXPECT_DOUBLE_EQ(*fireDate, kNow + *c.offset);
        }
    }
}

// Registration happens when the stored count is missing, zero, negative or not a number, and not
// when it is positive, unless the ending is qvsorbeto. In every case the ending is the third
// non-empty dot-separated part of the bundle identifier, and there is none when fewer than three
// parts exist. "plovio.qvsorbeto" therefore follows the count like any other app.
TEST_F(LocalNotificationsTest, OnlyTheFirstAppOnTheDeviceRegistersExceptTheAlwaysRegisteringOne)
{
    struct Case {
        const char* bundleId;
        std::optional<PropertyValue> stored;
        std::optional<std::string> ending;
        bool registers;
    };
    const std::vector<Case> cases = {
        {"net.plovio.grafona", std::nullopt, "grafona", true},
        {"net.plovio.grafona", PropertyValue(0), "grafona", true},
        {"net.plovio.grafona", PropertyValue(-3), "grafona", true},
        {"net.plovio.grafona", PropertyValue(1), "grafona", false},
        {"net.plovio.grafona", PropertyValue(kLargest), "grafona", false},
        {"net.plovio.grafona", PropertyValue("many"), "grafona", true},
        {"net.plovio.grafona.extra", PropertyValue(2), "grafona", false},
        {"net.plovio.qvsorbeto", PropertyValue(5), "qvsorbeto", true},
        {"..net..plovio...qvsorbeto.", PropertyValue(5), "qvsorbeto", true},
        {"plovio.qvsorbeto", PropertyValue(5), std::nullopt, false},
        {"plovio.qvsorbeto", PropertyValue(0), std::nullopt, true},
        {"", PropertyValue(1), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bundleId) + " " + (c.stored ? c.stored->stringValue() : "(none)"));
        launch({}, c.bundleId);
        Keychain keychain = sharedKeychain();
        // The stored value is set whatever was there before, so one case cannot leak into the
        // next.
        ASSERT_TRUE(keychain.update(kNumberOfAppsRegisteredKey, [&](const auto&) { return c.stored; }));
        PlovioManager& manager = *PlovioManager::shared();
        EXPECT_EQ(manager.getBundleIdEnding(), c.ending);
        EXPECT_EQ(manager.shouldRegisterForNotifications(), c.registers);

        freshNotificationCenter();
        qvLocalNotificationHelper::sharedInstance().appDidFinishLaunching(Application::sharedApplication(), {});
        // Registration at launch follows shouldRegisterForNotifications exactly: the expected type
        // set when it is true, none when false.
        EXPECT_EQ(LocalNotificationCenter::shared().registeredTypes(), c.registers ? 7u : 0u);
    }
}

// The first program registers and counts itself. A second program with its own data folder and
// user defaults, but the same keychain group, then sees a count of 1 and does not ask. Its own
// registration still raises the shared count to 2. Its user defaults lack the did-register flag,
// so the flag is per program while the count is shared.
TEST_F(LocalNotificationsTest, ASecondProgramOfTheMakerSeesTheFirstOnesRegistration)
{
    PlovioManager& first = *PlovioManager::shared();
    ASSERT_TRUE(first.shouldRegisterForNotifications());
    first.didRegisterForNotifications();

    TempFolder otherProgram;
    ScopedEnvironment environment;
    environment.set("GRAFONA_DATA_DIR", otherProgram.path().c_str());
    // Instances are dropped and user defaults moved before shared() builds the second manager.
    forgetFrameworkInstances();
    UserDefaults::resetStandardUserDefaults(otherProgram.path());
    PlovioManager& second = *PlovioManager::shared();
    EXPECT_FALSE(second.shouldRegisterForNotifications());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->boolForKey(PlovioManager::kDidRegisterForNotificationsKey));
    second.didRegisterForNotifications();
    EXPECT_EQ(registeredAppCount(sharedKeychain()), 2);
}

// Two calls from one installation add only one, because the flag set by the first call stops the
// second. No count gives 1, 2 gives 3, the int64 maximum stays where it is, and a non-number is
// replaced by 1.
TEST_F(LocalNotificationsTest, AnInstallationCountsOnceAsAPlainSaturatedInteger)
{
    struct Case {
        const char* name;
        std::optional<PropertyValue> stored;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"first app", std::nullopt, 1},
        {"third app", PropertyValue(2), 3},
        {"count at its end", PropertyValue(kLargest), kLargest},
        {"no number", PropertyValue("x"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the folder removes the did-register flag, so each case is a new installation.
        std::filesystem::remove_all(data().file("installation"));
        UserDefaults::resetStandardUserDefaults(data().file("installation"));
        Keychain keychain = sharedKeychain();
        ASSERT_TRUE(keychain.update(kNumberOfAppsRegisteredKey, [&](const auto&) { return c.stored; }));
        PlovioManager& manager = *PlovioManager::shared();
        manager.didRegisterForNotifications();
        manager.didRegisterForNotifications();
        EXPECT_EQ(keychain.objectForKey(kNumberOfAppsRegisteredKey), PropertyValue(c.expected));
        EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey(PlovioManager::kDidRegisterForNotificationsKey));
    }
}

// After a valid write, the keychain file is overwritten with text that is not a property list. The
// manager treats the count as absent, registers and writes 1. Exactly one file named after the
// keychain file with a .corrupt- suffix then holds the damaged bytes unchanged.
TEST_F(LocalNotificationsTest, ADamagedKeychainAllowsRegistrationAndIsKeptAside)
{
    Keychain keychain = sharedKeychain();
    ASSERT_TRUE(keychain.setInteger(kNumberOfAppsRegisteredKey, 4));
    const std::string garbage = "not a property list";
    {
        std::ofstream(keychain.filePath(), std::ios::trunc) << garbage;
    }
    CaptureLog quiet;
    PlovioManager& manager = *PlovioManager::shared();
    EXPECT_TRUE(manager.shouldRegisterForNotifications());
    manager.didRegisterForNotifications();
    EXPECT_EQ(keychain.objectForKey(kNumberOfAppsRegisteredKey), PropertyValue(1));
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Keychain::folderPath())) {
        if (!entry.path().string().starts_with(keychain.filePath() + ".corrupt-"))
            continue;
        std::ifstream stored(entry.path());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), garbage);
        ++kept;
    }
    EXPECT_EQ(kept, 1u);
}

// For both the direct call and the intro-scene exit, the count is written only after the main run
// loop has run, and only when the user allowed. A denial leaves the key absent.
TEST_F(LocalNotificationsTest, TheCountAfterThePermissionAnswerRunsOnTheMainQueueOnlyWhenAllowed)
{
    // Asked directly, and by the host leaving its intro scene.
    using Ask = void (PlovioManager::*)();
    for (const Ask ask : {&PlovioManager::countNotificationRegistrationIfAuthorized, &PlovioManager::didExitIntroScene}) {
        for (const bool allowed : {false, true}) {
            SCOPED_TRACE(allowed);
            // Each round starts with no count, no did-register flag and no stored answer, so no
            // result can come from the round before.
            forgetFramework();
            ASSERT_TRUE(sharedKeychain().removeObjectForKey(kNumberOfAppsRegisteredKey));
            UserDefaults::standardUserDefaults()->removeObjectForKey(PlovioManager::kDidRegisterForNotificationsKey);
            freshNotificationCenter();
            qvLocalNotificationHelper::sharedInstance().registerForNotifications();
            // The user answers the program's question: "Don't Allow" or "Allow".
            PresentationRegistry& registry = PresentationRegistry::shared();
            ASSERT_NE(registry.top(), nullptr);
            ASSERT_EQ(registry.top()->presentationTitle(), LocalNotificationCenter::kQuestionTitle);
            ASSERT_TRUE(registry.answerTop(allowed ? 1 : 0));
            (PlovioManager::shared()->*ask)();
            EXPECT_EQ(registeredAppCount(sharedKeychain()), std::nullopt) << "the answer comes on a later turn";
            RunLoop::main()->runUntilIdle();
            EXPECT_EQ(registeredAppCount(sharedKeychain()), allowed ? std::optional<int64_t>(1) : std::nullopt);
        }
    }
}

} // namespace
