#include "services/LocalNotificationCenter.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class LocalNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center().reset(); }
    void TearDown() override { center().reset(); }
    static LocalNotificationCenter& center() { return LocalNotificationCenter::shared(); }

    std::optional<bool> request(uint32_t types)
    {
        std::optional<bool> granted;
        center().requestAuthorization(types, [&](bool answer) { granted = answer; });
        EXPECT_FALSE(granted) << "answered inline";
        RunLoop::main().runUntilIdle();
        return granted;
    }

    NotificationAuthorizationStatus settings()
    {
        std::optional<NotificationAuthorizationStatus> status;
        center().getNotificationSettings([&](NotificationAuthorizationStatus s) { status = s; });
        EXPECT_FALSE(status) << "answered inline";
        RunLoop::main().runUntilIdle();
        return status.value_or(NotificationAuthorizationStatus(-1));
    }
};

TEST_F(LocalNotificationCenterTest, ScheduledNotificationsAreKeptInOrderUntilCancelled)
{
    LocalNotification first;
    first.fireDate = 1'700'000'000 + 86'400;
    first.alertBody = "Your sketch misses you";
    LocalNotification third = first;
    third.fireDate += 2 * 86'400;
    third.applicationIconBadgeNumber = 1;
    third.alertAction = "Draw";
    third.soundName = "SoftClick3.wav";
    third.repeatInterval = NotificationRepeat::Week;
    third.userInfo = {{"day", 3}};

    center().scheduleLocalNotification(first);
    center().scheduleLocalNotification(third);
    EXPECT_EQ(center().scheduledLocalNotifications(), (std::vector<LocalNotification>{first, third}));

    center().cancelAllLocalNotifications();
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationCenterTest, TheUserIsAskedOnceAndAnswersArriveOnTheMainLoop)
{
    EXPECT_EQ(settings(), NotificationAuthorizationStatus::NotDetermined);
    center().setPromptAnswer(false);
    EXPECT_EQ(request(kNotificationTypeAlert), false);
    center().setPromptAnswer(true);
    EXPECT_EQ(request(kNotificationTypeAlert), false);  // decided already
    EXPECT_EQ(settings(), NotificationAuthorizationStatus::Denied);

    center().reset();
    center().registerUserNotificationSettings(kNotificationTypeBadge | kNotificationTypeSound | kNotificationTypeAlert);
    EXPECT_EQ(center().registeredTypes(), 7u);
    EXPECT_EQ(settings(), NotificationAuthorizationStatus::Authorized);
}

} // namespace
