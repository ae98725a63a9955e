#pragma once
// Reminders the program schedules for later, and the user's permission for them. The schedule
// and the user's answer are kept in the user's data folder (LocalNotificationStore), so they
// outlive the process. A reminder that falls due while the program runs, or fell due while it
// was closed (shown at the next launch), goes to the desktop's notification service; when that
// service cannot be reached the program says so and keeps the reminder for the next start. The
// calls to that service, which may take seconds, run on a worker; their answers are handled on
// the main run loop. The user is asked once, with the program's own question, before the first
// reminder is shown or when the program asks for permission; the answer is remembered. Answers
// to requests arrive on the main run loop, never inline. Main thread.

#include "LMObject.h"
#include "services/LocalNotification.h"
#include "services/LocalNotificationStore.h"
#include "ui/AlertView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class Timer;

class LocalNotificationCenter : public LMObject, private AlertViewDelegate {
public:
    using AuthorizationCompletion = std::function<void(bool granted)>;
    using SettingsCompletion = std::function<void(NotificationAuthorizationStatus)>;

    // Made on first use from what the user's data folder holds; lives for the rest of the process.
    static LocalNotificationCenter& shared();

    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    // In the order scheduled.
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return state_.scheduled; }

    // Asks the user once; later calls answer the remembered decision.
    void requestAuthorization(uint32_t types, AuthorizationCompletion completion);
    // The older form: records the types and asks like `requestAuthorization`, without an answer.
    void registerUserNotificationSettings(uint32_t types);
    uint32_t registeredTypes() const { return state_.registeredTypes; }
    void getNotificationSettings(SettingsCompletion completion) const;
    NotificationAuthorizationStatus authorizationStatus() const { return state_.status; }

    // Shows the reminders whose date has come (asking first when the user has not decided) and
    // arms a timer on the main run loop for the next one. The launch calls it; so does that timer.
    // A call while reminders are on their way runs again once their answer is in.
    void deliverDueNotifications();
    // Whether due reminders are on their way to the desktop's service (its answer not yet handled).
    bool isShowingReminders() const { return showing_; }

    // What a new process finds: forgets everything in memory (a question on screen no longer
    // answers here) and reads the user's data folder of the moment again.
    void reset();

    // The title the desktop shows the reminders under. The question's texts; "Allow" grants.
    static constexpr const char* kApplicationName = "Grafona";
    static constexpr const char* kQuestionTitle = "Grafona would like to send you reminders";
    static constexpr const char* kQuestionMessage = "They appear among the desktop's notifications.";
    static constexpr const char* kDenyButton = "Don't Allow";
    static constexpr const char* kAllowButton = "Allow";

private:
    LocalNotificationCenter();
    ~LocalNotificationCenter() override;
    void load();
    void save();
    void ask();
    void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) override;
    void answerRequests();
    // Hands the due reminders to the worker.
    void showDue(double now);
    // The worker's answer: the first `shown` of `due` reached the desktop (the rest did not, for
    // `unreachable`).
    void finishShowing(const std::vector<LocalNotification>& due, size_t shown, const std::string& unreachable, double now);
    void joinShower();
    void dropDue(double now);
    void armTimer(double now);

    LocalNotificationState state_;
    LMRef<AlertView> question_;  // on screen while the user decides
    std::vector<AuthorizationCompletion> waiting_;  // requests made while the question is up
    bool deliverAfterAnswer_ = false;
    LMRef<Timer> nextDue_;
    std::thread shower_;  // the last batch's worker, joined before the next starts
    bool showing_ = false;
    bool deliverAgain_ = false;  // asked to deliver while a batch was on its way
    uint64_t batch_ = 0;  // counts batches and resets: an answer for an earlier one is dropped
    bool saveBlocked_ = false;  // the stored schedule could not be read and is never written over
};
