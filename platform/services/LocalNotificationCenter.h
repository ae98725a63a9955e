#pragma once
// Reminders the program schedules for later, and the user's permission for them. Scheduling is
// recorded: nothing here shows a notification when its date comes. Authorisation answers arrive
// on the main run loop, never inline. Main thread.

#include "LMObject.h"
#include "foundation/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The platform's numbering.
enum class NotificationAuthorizationStatus : int32_t { NotDetermined = 0, Denied = 1, Authorized = 2 };

// Bits of the kinds of alert a program asks to use.
enum NotificationTypes : uint32_t { kNotificationTypeBadge = 1, kNotificationTypeSound = 2, kNotificationTypeAlert = 4 };

// How often a notification repeats (a calendar unit); None fires once.
enum class NotificationRepeat : int64_t { None = 0, Minute, Hour, Day, Week, Month, Year };

struct LocalNotification {
    double fireDate = 0;  // seconds since 1970-01-01 00:00:00 UTC
    std::string timeZone;  // empty: the default time zone
    NotificationRepeat repeatInterval = NotificationRepeat::None;
    std::string alertBody;
    std::string alertAction;  // the title of the open action; empty: the system's
    std::string soundName;  // empty: silent
    int64_t applicationIconBadgeNumber = 0;
    PropertyValue::Dictionary userInfo;

    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

class LocalNotificationCenter : public LMObject {
public:
    using AuthorizationCompletion = std::function<void(bool granted)>;
    using SettingsCompletion = std::function<void(NotificationAuthorizationStatus)>;

    // Made on first use; lives for the rest of the process.
    static LocalNotificationCenter& shared();

    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications() { state_.scheduled.clear(); }
    // In the order scheduled.
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return state_.scheduled; }

    // Asks the user once (the prompt answer below decides); later calls answer the decision.
    void requestAuthorization(uint32_t types, AuthorizationCompletion completion);
    // The older form: records the types and asks like `requestAuthorization`, without an answer.
    void registerUserNotificationSettings(uint32_t types);
    uint32_t registeredTypes() const { return state_.registeredTypes; }
    void getNotificationSettings(SettingsCompletion completion) const;
    NotificationAuthorizationStatus authorizationStatus() const { return state_.status; }

    // Test and program hooks: the user's answer to the prompt (granted unless changed) and the
    // state of a fresh centre.
    void setPromptAnswer(bool grant) { state_.promptGrants = grant; }
    void reset() { state_ = State(); }

private:
    // All a reset forgets.
    struct State {
        std::vector<LocalNotification> scheduled;
        NotificationAuthorizationStatus status = NotificationAuthorizationStatus::NotDetermined;
        uint32_t registeredTypes = 0;
        bool promptGrants = true;
    };

    LocalNotificationCenter();
    void decide();

    State state_;
};
