/*
 * Tests the shared LocalNotificationCenter: it keeps its schedule and the user's answer in
 * LocalNotifications.plist under GRAFONA_DATA_DIR, asks once through a presentation with deny and
 * allow buttons, and sends due reminders to the desktop's notification service over the session
 * bus. The fixture drives time through a manual calendar clock for WallClock and a separate manual
 * clock on the main run loop, and stands for a restart by resetting the center so that state comes
 * back only from the file. Delivery to the desktop is asynchronous, so tests turn the main loop
 * with settle or pumpMainUntil before checking. By default the bus address names a socket that
 * does not exist, so the desktop is unreachable unless a test starts its own.
 */
#include "services/LocalNotificationCenter.h"

#include "NotificationRecorder.h"
#include "PrivateSessionBus.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/WallClock.h"
#include "ui/PresentationRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr double kNow = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
// Seconds in a day, used for all day offsets below.
constexpr double kDay = 86'400;

// Sets only date, body and repeat; every other field keeps its default, which the equality checks
// on schedules rely on.
LocalNotification reminder(double fireDate, const std::string& body, NotificationRepeat repeat = NotificationRepeat::None)
{
    LocalNotification notification;
    notification.fireDate = fireDate;
    notification.alertBody = body;
    notification.repeatInterval = repeat;
    return notification;
}

// A process of the program with its own data folder and calendar, and no desktop session (a
// test that wants one starts its own bus). `restart` is the next start of the program.
class LocalNotificationCenterTest : public ::testing::Test {
protected:
    LocalNotificationCenterTest()
    {
        // The environment and clocks are set before the reset so that the center reloads from this
        // test's empty folder.
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        // Nothing is created at this path, so any bus connection fails until startDesktop replaces
        // the address.
        useBus("unix:path=" + data_.file("no-bus"));
        WallClock::setSource(&calendar_);
        RunLoop::main()->setClock(loopClock_);
        center().reset();
    }
    ~LocalNotificationCenterTest() override
    {
        // Resetting first lets the center drop its pending work before the registry and clock it
        // uses are cleared; purging the main loop keeps tasks posted by this test from running in
        // the next.
        center().reset();
        PresentationRegistry::shared().clear();
        WallClock::setSource(nullptr);
        RunLoop::purgeMain();
    }

    static LocalNotificationCenter& center() { return LocalNotificationCenter::shared(); }
    static void restart() { center().reset(); }
    void useBus(const std::string& address) { environment_.set("DBUS_SESSION_BUS_ADDRESS", address.c_str()); }

    // Moves the calendar and the run loop on together and runs what fell due.
    void wait(double seconds)
    {
        // Both clocks move by the same amount, so dates and run-loop timers stay in step: wait(59)
        // puts the calendar at kNow + 59 and runs timers due by then.
        calendar_.advance(seconds);
        loopClock_->advance(seconds);
        RunLoop::main()->runUntilIdle();
        settle();
    }

    // Turns the main run loop until the desktop's answers for the reminders on their way are handled.
    static void settle() { ASSERT_TRUE(pumpMainUntil([] { return !center().isShowingReminders(); })); }

    // The program's question, answered with `button`; false when it is not on screen.
    static bool answerQuestion(const std::string& button)
    {
        PendingPresentation* question = PresentationRegistry::shared().top();
        // Only the program's own question counts, found by its title.
        if (!question || question->presentationTitle() != LocalNotificationCenter::kQuestionTitle)
            return false;
        const std::vector<std::string> buttons = question->buttonTitles();
        const auto found = std::find(buttons.begin(), buttons.end(), button);
        // The button's index in the title list is what answerTop takes.
        return found != buttons.end() && PresentationRegistry::shared().answerTop(found - buttons.begin());
    }

    // The desktop's notification service on a bus of the test's own.
    struct DesktopSession {
        PrivateSessionBus bus;
        NotificationRecorder service{bus.address()};
    };
    // Starts one for the program to use; null, with the reason, when it did not start.
    std::unique_ptr<DesktopSession> startDesktop()
    {
        auto session = std::make_unique<DesktopSession>();
        EXPECT_FALSE(session->bus.address().empty()) << "dbus-daemon did not start";
        EXPECT_TRUE(session->service.serving()) << "the notification service did not start";
        // Without a serving recorder the bus address is left pointing nowhere.
        if (!session->service.serving())
            return nullptr;
        useBus(session->bus.address());
        return session;
    }

    // What a last run that the user allowed notifications left scheduled.
    static bool leftByLastRun(std::vector<LocalNotification> scheduled)
    {
        LocalNotificationState lastRun;
        lastRun.status = NotificationAuthorizationStatus::Authorized;
        lastRun.scheduled = std::move(scheduled);
        return writeLocalNotificationState(lastRun, localNotificationStorePath());
    }

    // Allows notifications the way the user does.
    static void allow()
    {
        center().registerUserNotificationSettings(kNotificationTypeAlert);
        ASSERT_TRUE(answerQuestion(LocalNotificationCenter::kAllowButton));
    }

    std::optional<bool> request(uint32_t types)
    {
        std::optional<bool> granted;
        // Stays empty if the callback never ran, e.g. while a question is waiting for the user.
        center().requestAuthorization(types, [&](bool answer) { granted = answer; });
        RunLoop::main()->runUntilIdle();
        return granted;
    }

    NotificationAuthorizationStatus settings()
    {
        std::optional<NotificationAuthorizationStatus> status;
        center().getNotificationSettings([&](NotificationAuthorizationStatus s) { status = s; });
        // The callback must not run within the call; it runs on the next turn of the loop.
        EXPECT_FALSE(status) << "answered inline";
        RunLoop::main()->runUntilIdle();
        // -1 matches no status, so a missing answer fails every comparison.
        return status.value_or(NotificationAuthorizationStatus(-1));
    }

    TempFolder data_;
    ScopedEnvironment environment_;
    ManualClock calendar_{kNow};
    // The loop clock starts from its own base; only the amounts it is advanced by matter.
    std::shared_ptr<ManualClock> loopClock_ = std::make_shared<ManualClock>(1000);
};

TEST_F(LocalNotificationCenterTest, TheScheduleOutlivesTheProcessUntilCancelled)
{
    LocalNotification first = reminder(kNow + kDay, "Your sketch misses you");
    LocalNotification third = reminder(kNow + 3 * kDay, "Draw", NotificationRepeat::Week);
    third.applicationIconBadgeNumber = 1;
    third.alertAction = "Draw";
    third.soundName = "SoftClick3.wav";
    third.timeZone = "Europe/Paris";
    third.userInfo = {{"day", 3}, {"text", "three"}};

    center().scheduleLocalNotification(first);
    center().scheduleLocalNotification(third);
    restart();
    // Every field set above, including userInfo and the time zone, must survive the file round
    // trip.
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{first, third}));

    center().cancelAllLocalNotifications();
    restart();
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationCenterTest, ADamagedScheduleIsMovedAsideAndANewOneStarts)
{
    data_.write("LocalNotifications.plist", "not a property list");
    CaptureLog log;
    // Reading garbage logs and renames the file, and the center starts with an empty schedule.
    restart();
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
    const std::vector<std::string> entries = data_.entries();
    const auto aside = std::find_if(entries.begin(), entries.end(),
                                    [](const std::string& name) { return name.starts_with("LocalNotifications.plist.corrupt-"); });
    ASSERT_NE(aside, entries.end());
    EXPECT_EQ(data_.read(*aside), "not a property list");

    center().scheduleLocalNotification(reminder(kNow + kDay, "a"));
    restart();
    // After the rename, the new file is written and read back normally.
    EXPECT_EQ(center().scheduledLocalNotifications().size(), 1u);
}

TEST_F(LocalNotificationCenterTest, AScheduleThatCannotBeReadIsNeverWrittenOver)
{
    const std::string stored = data_.file("LocalNotifications.plist");
    std::filesystem::create_directory(stored);  // not a regular file
    CaptureLog log;
    restart();
    center().scheduleLocalNotification(reminder(kNow + kDay, "a"));
    // The reminder is kept in memory for this run only; the folder in the file's place is not
    // replaced.
    EXPECT_EQ(center().scheduledLocalNotifications().size(), 1u);  // for this run
    EXPECT_TRUE(std::filesystem::is_directory(stored));
    EXPECT_TRUE(log.contains("cannot read"));
}

// What is no reminder is left out with one line naming the file and the key; the reminders and the
// user's answer beside it stay.
TEST_F(LocalNotificationCenterTest, ScheduledValuesOfAnotherTypeAreLeftOutWithALogLine)
{
    const LocalNotification kept = reminder(kNow + kDay, "kept");
    ASSERT_TRUE(leftByLastRun({kept}));
    const std::string path = localNotificationStorePath();
    PropertyValue stored = readPropertyListFile(path).value_or(PropertyValue());
    // The test edits the file that leftByLastRun wrote, changing only its Scheduled value.
    ASSERT_TRUE(stored.find("Scheduled") && stored.find("Scheduled")->array());
    PropertyValue::Array mixed = *stored.find("Scheduled")->array();
    // One string in front and one integer behind the kept reminder: two entries to report, one
    // reminder to keep.
    mixed.insert(mixed.begin(), PropertyValue("junk"));
    mixed.push_back(PropertyValue(7));

    struct Case {
        PropertyValue scheduled;
        std::vector<LocalNotification> read;
        const char* logged;
    };
    const Case cases[] = {
        {mixed, {kept}, "LocalNotifications.plist: 2 entries of Scheduled are not dictionaries"},
        {PropertyValue("junk"), {}, "LocalNotifications.plist: Scheduled is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        (*stored.dictionary())["Scheduled"] = c.scheduled;
        ASSERT_TRUE(writePropertyListFile(stored, path));
        CaptureLog log;
        restart();
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(center().scheduledLocalNotifications(), c.read);
        // A broken Scheduled value does not lose the stored answer beside it.
        EXPECT_EQ(center().authorizationStatus(), NotificationAuthorizationStatus::Authorized);
    }
}

TEST_F(LocalNotificationCenterTest, TheUserIsAskedOnceWithTheProgramsQuestionAndTheAnswerIsKept)
{
    struct Case {
        const char* button;
        bool granted;
        NotificationAuthorizationStatus status;
    };
    const Case cases[] = {
        {LocalNotificationCenter::kAllowButton, true, NotificationAuthorizationStatus::Authorized},
        {LocalNotificationCenter::kDenyButton, false, NotificationAuthorizationStatus::Denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::filesystem::remove(data_.file("LocalNotifications.plist"));
        restart();
        EXPECT_EQ(settings(), NotificationAuthorizationStatus::NotDetermined);

        std::vector<bool> answers;
        center().requestAuthorization(kNotificationTypeAlert, [&](bool granted) { answers.push_back(granted); });
        // A register call while the question is open joins it rather than raising a second one.
        center().registerUserNotificationSettings(7);
        center().requestAuthorization(kNotificationTypeAlert, [&](bool granted) { answers.push_back(granted); });
        RunLoop::main()->runUntilIdle();
        EXPECT_TRUE(answers.empty()) << "answered before the user did";
        ASSERT_EQ(PresentationRegistry::shared().count(), 1u) << "one question for every request";
        EXPECT_EQ(PresentationRegistry::shared().top()->presentationMessage(), LocalNotificationCenter::kQuestionMessage);
        EXPECT_EQ(PresentationRegistry::shared().top()->buttonTitles(),
                  (std::vector<std::string>{LocalNotificationCenter::kDenyButton, LocalNotificationCenter::kAllowButton}));
        ASSERT_TRUE(answerQuestion(c.button));
        // The answer reaches the callbacks through the run loop, not from within answerTop.
        EXPECT_TRUE(answers.empty()) << "answered inline";
        RunLoop::main()->runUntilIdle();
        // Both requests made before the answer get that same answer.
        EXPECT_EQ(answers, (std::vector<bool>{c.granted, c.granted}));

        restart();
        EXPECT_EQ(settings(), c.status);
        // After a restart the stored answer is reported at once and no new question appears.
        EXPECT_EQ(request(kNotificationTypeAlert), c.granted);
        EXPECT_EQ(PresentationRegistry::shared().count(), 0u) << "asked again";
    }
}

TEST_F(LocalNotificationCenterTest, DueRemindersGoToTheDesktopAtStartAndWhenTheirTimeComes)
{
    const std::unique_ptr<DesktopSession> session = startDesktop();
    ASSERT_TRUE(session);
    NotificationRecorder& desktop = session->service;
    // Due two days and a minute ago, repeating daily; the body-less reminder at kNow - 10 is due
    // but never shown.
    const LocalNotification daily = reminder(kNow - 2 * kDay - 60, "Daily", NotificationRepeat::Day);
    const LocalNotification later = reminder(kNow + 60, "Later");
    ASSERT_TRUE(leftByLastRun({reminder(kNow - kDay, "While closed"), later, daily, reminder(kNow - 10, "")}));

    restart();
    center().deliverDueNotifications();
    settle();
    const auto shown = [&] {
        std::vector<std::string> bodies;
        for (const RecordedNotify& call : desktop.calls()) {
            EXPECT_EQ(call.appName, "Grafona");
            EXPECT_EQ(call.summary, "Grafona");
            bodies.push_back(call.body);
        }
        return bodies;
    };
    // The daily one is shown once for its missed days, and the empty-body one is dropped without a
    // call.
    EXPECT_EQ(shown(), (std::vector<std::string>{"While closed", "Daily"}));
    LocalNotification tomorrow = daily;
    // kNow - 2 days - 60 s plus three daily steps gives kNow + kDay - 60, the first repeat after
    // now.
    tomorrow.fireDate = kNow + kDay - 60;  // shown once for the missed days; next at its time tomorrow
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{later, tomorrow}));

    wait(59);
    EXPECT_EQ(shown().size(), 2u) << "shown early";
    // At kNow + 60 the later reminder is exactly due and is shown; one second earlier it was not.
    wait(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"While closed", "Daily", "Later"}));
    restart();
    // Shown one-off reminders are gone from the file as well.
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{tomorrow}));

    // The calendar now stands at kNow + 60, so this reminder is due as it is scheduled and is
    // shown without being kept.
    center().scheduleLocalNotification(reminder(kNow + 60, "Due when scheduled"));
    settle();
    EXPECT_EQ(shown().back(), "Due when scheduled");
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{tomorrow}));
}

TEST_F(LocalNotificationCenterTest, WithoutTheDesktopServiceTheProgramSaysSoAndKeepsTheReminders)
{
    // Allowed first, so the only thing standing in the way is the unreachable bus.
    allow();
    const LocalNotification due = reminder(kNow - 60, "Due");
    const LocalNotification future = reminder(kNow + kDay, "Future");
    center().scheduleLocalNotification(due);
    center().scheduleLocalNotification(future);

    CaptureLog log;
    restart();
    center().deliverDueNotifications();
    settle();
    EXPECT_TRUE(log.contains("the desktop's notification service cannot be reached"));
    // The count covers only the due reminder; the future one is not counted.
    EXPECT_TRUE(log.contains("1 reminder(s) kept for the next start"));
    restart();
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{due, future}));

    const std::unique_ptr<DesktopSession> session = startDesktop();
    ASSERT_TRUE(session);
    NotificationRecorder& desktop = session->service;
    // Same run, no restart: once the service can be reached, the due reminder is shown and
    // removed.
    center().deliverDueNotifications();
    settle();
    ASSERT_EQ(desktop.calls().size(), 1u);
    EXPECT_EQ(desktop.calls()[0].body, "Due");
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{future}));
}

// The service refuses one call of a batch: the reminders shown before it are done, the refused
// one and those after it wait for the next start.
TEST_F(LocalNotificationCenterTest, ARefusedReminderIsKeptAndTheOnesShownAreNotShownAgain)
{
    const std::unique_ptr<DesktopSession> session = startDesktop();
    ASSERT_TRUE(session);
    NotificationRecorder& desktop = session->service;
    const LocalNotification first = reminder(kNow - 30, "First");
    const LocalNotification second = reminder(kNow - 20, "Second");
    const LocalNotification third = reminder(kNow - 10, "Third");
    ASSERT_TRUE(leftByLastRun({first, second, third}));

    restart();
    // The second call is refused, so the third is never sent; only the first is removed.
    desktop.refuseCall(2);
    CaptureLog log;
    center().deliverDueNotifications();
    settle();
    EXPECT_EQ(desktop.bodies(), std::vector<std::string>{"First"});
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{second, third}));

    restart();
    center().deliverDueNotifications();
    settle();
    EXPECT_EQ(desktop.bodies(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationCenterTest, TheFirstDueReminderWaitsForTheUsersAnswer)
{
    const std::unique_ptr<DesktopSession> session = startDesktop();
    ASSERT_TRUE(session);
    NotificationRecorder& desktop = session->service;
    struct Case {
        const char* button;
        size_t shown;
    };
    const Case cases[] = {
        {LocalNotificationCenter::kDenyButton, 0},
        {LocalNotificationCenter::kAllowButton, 1},
    };
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::filesystem::remove(data_.file("LocalNotifications.plist"));
        restart();
        center().scheduleLocalNotification(reminder(kNow - 60, "Due"));
        center().deliverDueNotifications();
        // With no answer yet, delivery raises the question and sends nothing.
        EXPECT_EQ(desktop.calls().size(), before) << "shown before the user answered";
        CaptureLog quiet;
        ASSERT_TRUE(answerQuestion(c.button));
        settle();
        EXPECT_EQ(desktop.calls().size(), before + c.shown);
        // Denied or shown, the due one-off reminder leaves the schedule either way.
        EXPECT_TRUE(center().scheduledLocalNotifications().empty()) << "a declined reminder is not shown later";
        // The recorder is shared by both cases, so the count carries over.
        before = desktop.calls().size();
    }
}

// Repeats that fell due while the program was closed for ages are skipped over in one step.
TEST_F(LocalNotificationCenterTest, AnAgeOldRepeatingReminderMovesToItsNextDateAtStart)
{
    constexpr double kYearOne = -62'135'596'800;  // 0001-01-01 00:00:00 UTC
    LocalNotificationState lastRun;
    // Denied: nothing is shown, but repeats are still moved on.
    lastRun.status = NotificationAuthorizationStatus::Denied;
    lastRun.scheduled = {reminder(kYearOne, "Every minute", NotificationRepeat::Minute),
                         reminder(0, "Every hour since 1970", NotificationRepeat::Hour)};
    ASSERT_TRUE(writeLocalNotificationState(lastRun, localNotificationStorePath()));
    restart();
    CaptureLog quiet;
    center().deliverDueNotifications();
    const std::vector<LocalNotification>& scheduled = center().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    // Whatever the local zone's offset, the next repeat is after now and within one step of it.
    EXPECT_GT(scheduled[0].fireDate, kNow);
    // The minute repeat lands within 60 s after now and the hourly one within 3600 s.
    EXPECT_LE(scheduled[0].fireDate, kNow + 60);
    EXPECT_GT(scheduled[1].fireDate, kNow);
    EXPECT_LE(scheduled[1].fireDate, kNow + 3600);
}

// The desktop's service takes its time to answer: the main loop turns meanwhile, a reminder that
// falls due meanwhile follows once the answer is in, and one cancelled meanwhile stays cancelled.
TEST_F(LocalNotificationCenterTest, ASlowDesktopServiceDoesNotHoldUpTheMainLoop)
{
    const std::unique_ptr<DesktopSession> session = startDesktop();
    ASSERT_TRUE(session);
    NotificationRecorder& desktop = session->service;
    allow();
    const LocalNotification later = reminder(kNow + kDay, "Later");
    center().scheduleLocalNotification(later);

    // The recorder takes calls but withholds its replies until released.
    desktop.holdAnswers();
    center().scheduleLocalNotification(reminder(kNow - 60, "Due"));
    EXPECT_TRUE(center().isShowingReminders());
    ASSERT_TRUE(pumpMainUntil([&] { return desktop.calls().size() == 1; }));
    bool turned = false;
    // A task posted now runs only if the loop is not blocked waiting on the desktop.
    RunLoop::main()->post([&] { turned = true; });
    EXPECT_TRUE(pumpMainUntil([&] { return turned; })) << "the main loop waits for the desktop";
    center().scheduleLocalNotification(reminder(kNow - 30, "Due meanwhile"));
    // Only one call is in flight at a time; the next waits for the first answer.
    EXPECT_EQ(desktop.bodies(), std::vector<std::string>{"Due"}) << "a second call before the first answer";
    desktop.releaseAnswers();
    settle();
    EXPECT_EQ(desktop.bodies(), (std::vector<std::string>{"Due", "Due meanwhile"}));
    // Both due reminders are done; the future one stays.
    EXPECT_EQ(center().scheduledLocalNotifications(), std::vector<LocalNotification>{later});

    desktop.holdAnswers();
    center().scheduleLocalNotification(reminder(kNow - 10, "Cancelled meanwhile", NotificationRepeat::Day));
    ASSERT_TRUE(pumpMainUntil([&] { return desktop.calls().size() == 3; }));
    // Cancelling while the call is open must stop the daily reminder from being put back with its
    // next date, in memory and in the file.
    center().cancelAllLocalNotifications();
    desktop.releaseAnswers();
    settle();
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
    restart();
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
}

} // namespace
