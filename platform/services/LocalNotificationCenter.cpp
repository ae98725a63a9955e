/*
 * Keeps the reminder schedule and the user's answer in memory, and writes them to the store after
 * each change unless the stored file could not be read at load. deliverDueNotifications is the
 * hub. When the user has not decided, it asks. When they declined, it drops the due reminders.
 * When they allowed, it hands the due reminders to a worker thread, whose result comes back
 * through the main run loop to finishShowing, and then the next timer is armed. showing_ and
 * deliverAgain_ keep one batch in flight at a time, and batch_ tags each batch so a result posted
 * before a reset is ignored. Authorization completions wait in waiting_ until the answer is known
 * and are then posted to the main run loop.
 */
#include "LocalNotificationCenter.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/RunLoop.h"
#include "foundation/WallClock.h"
#include "services/DesktopNotifications.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// constinit makes the holder constant-initialized, so it is usable from the first call to shared()
// whatever the static initialization order.
constinit LMSingleton<LocalNotificationCenter> gShared;

bool isDue(const LocalNotification& notification, double now)
{
    // The test uses <=, so a reminder whose date equals now is due; armTimer relies on this to
    // consider only dates strictly after now.
    return notification.fireDate <= now;
}

// Hands the reminders to the desktop in order until one does not get there; one without text has
// nothing to show. Answers how many got there. Runs on the worker.
size_t showInOrder(const std::vector<LocalNotification>& due, std::string& unreachable)
{
    const char* name = LocalNotificationCenter::kApplicationName;
    size_t shown = 0;
    for (const LocalNotification& notification : due) {
        // With three due and the second refused, the loop breaks with shown at 1 and the third is
        // never tried; finishShowing then keeps both the second and the third.
        if (!notification.alertBody.empty() && !showDesktopNotification({name, name, notification.alertBody}, &unreachable))
            break;
        ++shown;
    }
    return shown;
}

} // namespace

LocalNotificationCenter& LocalNotificationCenter::shared()
{
    return *gShared.instance([] { return LMRef<LocalNotificationCenter>::adopt(new LocalNotificationCenter); });
}

LocalNotificationCenter::LocalNotificationCenter()
{
    gShared.refuseSecond();
    // The stored state is read in the constructor, so the center that shared() returns already
    // holds the schedule and the answer.
    load();
}

LocalNotificationCenter::~LocalNotificationCenter()
{
    // A std::thread that is still joinable when destroyed calls std::terminate, so the last worker
    // must be joined here.
    joinShower();
}

void LocalNotificationCenter::load()
{
    std::optional<LocalNotificationState> stored = readLocalNotificationState(localNotificationStorePath());
    // A file that could not be read may still be good: this run keeps its reminders in memory only.
    saveBlocked_ = !stored;
    // When nothing could be read, the state falls back to its defaults: no reminders, types 0,
    // status NotDetermined.
    state_ = std::move(stored).value_or(LocalNotificationState{});
}

void LocalNotificationCenter::save()
{
    // A failure is logged; the reminders stay in memory for this run.
    if (!saveBlocked_)
        (void)writeLocalNotificationState(state_, localNotificationStorePath());
}

void LocalNotificationCenter::reset()
{
    // question_ is emptied before the alert is dismissed and its delegate is detached, so no click
    // on that alert reaches this center.
    if (LMRef<AlertView> question = std::exchange(question_, nullptr)) {
        question->setDelegate(nullptr);
        question->dismissWithClickedButtonIndex(question->cancelButtonIndex(), false);
    }
    // Queued completions are dropped without being called.
    waiting_.clear();
    deliverAfterAnswer_ = false;
    joinShower();
    // After the join the worker's result may still be queued on the main loop; raising batch_
    // makes that result compare unequal, so it is ignored.
    ++batch_;
    showing_ = false;
    deliverAgain_ = false;
    if (nextDue_)
        nextDue_->invalidate();
    nextDue_ = nullptr;
    // The file is read last, after every in-memory flag has been cleared.
    load();
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification)
{
    state_.scheduled.push_back(notification);
    save();
    deliverDueNotifications();  // one already due is shown now, as the platform does
}

void LocalNotificationCenter::cancelAllLocalNotifications()
{
    // A batch already with the worker is not stopped: when its answer comes, finishShowing no
    // longer finds those reminders in the list, so nothing is put back.
    state_.scheduled.clear();
    save();
    if (nextDue_)
        nextDue_->invalidate();
}

void LocalNotificationCenter::requestAuthorization(uint32_t types, AuthorizationCompletion completion)
{
    // The types are written only when they change. The completion is always queued, so even an
    // already known answer arrives through the run loop.
    if (state_.registeredTypes != types) {
        state_.registeredTypes = types;
        save();
    }
    waiting_.push_back(std::move(completion));
    if (state_.status == NotificationAuthorizationStatus::NotDetermined)
        ask();
    else
        answerRequests();
}

void LocalNotificationCenter::registerUserNotificationSettings(uint32_t types)
{
    requestAuthorization(types, nullptr);
}

void LocalNotificationCenter::getNotificationSettings(SettingsCompletion completion) const
{
    // The status is captured now, so the answer reflects the moment of the call even if the user
    // decides before the post runs.
    RunLoop::main()->post([status = state_.status, completion = std::move(completion)] {
        if (completion)
            completion(status);
    });
}

void LocalNotificationCenter::ask()
{
    // Only one question is on screen at a time; a second ask simply waits for the same answer.
    if (question_)
        return;
    // Allow is the only other button, so it is the alert's firstOtherButtonIndex.
    question_ = AlertView::alertView(kQuestionTitle, kQuestionMessage, this, kDenyButton, {kAllowButton});
    question_->show();
}

void LocalNotificationCenter::alertViewClickedButtonAtIndex(AlertView& alert, int64_t index)
{
    // A click from any other alert is ignored, such as one left over from before a reset.
    if (&alert != question_.get())
        return;
    question_ = nullptr;
    // Any index other than Allow's, including the deny button, records Denied.
    state_.status = index == alert.firstOtherButtonIndex() ? NotificationAuthorizationStatus::Authorized
                                                           : NotificationAuthorizationStatus::Denied;
    save();
    answerRequests();
    if (std::exchange(deliverAfterAnswer_, false))
        deliverDueNotifications();
}

void LocalNotificationCenter::answerRequests()
{
    const bool granted = state_.status == NotificationAuthorizationStatus::Authorized;
    // The list is taken out of waiting_ as it is read, so each queued completion is posted once
    // and later requests start a fresh list.
    for (AuthorizationCompletion& completion : std::exchange(waiting_, {})) {
        RunLoop::main()->post([granted, completion = std::move(completion)] {
            if (completion)
                completion(granted);
        });
    }
}

void LocalNotificationCenter::deliverDueNotifications()
{
    if (showing_) {
        // finishShowing sees this flag and runs delivery again once the batch's answer is handled.
        deliverAgain_ = true;
        return;
    }
    // now is read once, so the due test, the dropping and the timer all use the same instant.
    const double now = WallClock::date();
    const bool anyDue = std::any_of(state_.scheduled.begin(), state_.scheduled.end(),
                                    [now](const LocalNotification& n) { return isDue(n, now); });
    if (anyDue) {
        switch (state_.status) {
        case NotificationAuthorizationStatus::NotDetermined:
            // No timer is armed while the question is up; the answer runs delivery again through
            // deliverAfterAnswer_.
            deliverAfterAnswer_ = true;
            ask();
            return;
        // After dropping, control falls through to armTimer for the reminders still to come.
        case NotificationAuthorizationStatus::Denied: dropDue(now); break;
        case NotificationAuthorizationStatus::Authorized: showDue(now); return;  // the answer arms the timer
        }
    }
    armTimer(now);
}

void LocalNotificationCenter::showDue(double now)
{
    std::vector<LocalNotification> due;
    std::copy_if(state_.scheduled.begin(), state_.scheduled.end(), std::back_inserter(due),
                 [now](const LocalNotification& n) { return isDue(n, now); });
    // showing_ was false, so the previous worker has posted its result, but its thread may still
    // be exiting; assigning to a joinable std::thread calls std::terminate.
    joinShower();
    showing_ = true;
    // The batch number is taken on the main thread and captured by value, so the worker itself
    // never reads batch_.
    shower_ = std::thread([this, due = std::move(due), now, batch = ++batch_]() mutable {
        std::string unreachable;
        const size_t shown = showInOrder(due, unreachable);
        RunLoop::main()->post([this, due = std::move(due), shown, unreachable = std::move(unreachable), now, batch] {
            // This check runs on the main thread, where batch_ changes.
            if (batch == batch_)
                finishShowing(due, shown, unreachable, now);
        });
    });
}

// A repeating reminder that was shown moves on to its next date, the others are done; those that
// did not get there are kept for the next start. A reminder cancelled meanwhile stays cancelled.
void LocalNotificationCenter::finishShowing(const std::vector<LocalNotification>& due, size_t shown,
                                            const std::string& unreachable, double now)
{
    showing_ = false;
    for (size_t i = 0; i < shown; ++i) {
        // Reminders are matched by equality, not by position, because the list may have changed
        // while the worker ran; a shown reminder is erased when moveToNextRepeat answers false.
        const auto found = std::find(state_.scheduled.begin(), state_.scheduled.end(), due[i]);
        if (found != state_.scheduled.end() && !moveToNextRepeat(*found, now))
            state_.scheduled.erase(found);
    }
    save();
    // For example, 3 due and 1 shown leaves 2 kept unchanged in the list. They are already due, so
    // armTimer sets no timer for them and they wait for the next delivery call.
    if (const size_t kept = due.size() - shown; kept > 0)
        lmLog("Notifications: the desktop's notification service cannot be reached (%s); %zu reminder(s) kept for "
              "the next start",
              lmLoggable(unreachable).c_str(), kept);
    if (std::exchange(deliverAgain_, false))
        deliverDueNotifications();
    else
        armTimer(now);
}

void LocalNotificationCenter::joinShower()
{
    // join on a thread that is not joinable throws, hence the check.
    if (shower_.joinable())
        shower_.join();
}

// The user declined: due reminders are not shown, as the platform does.
void LocalNotificationCenter::dropDue(double now)
{
    std::vector<LocalNotification> remaining;
    size_t dropped = 0;
    for (LocalNotification& notification : state_.scheduled) {
        const bool due = isDue(notification, now);
        dropped += due ? 1 : 0;
        // A due reminder stays only when moveToNextRepeat moves it on; dropped is at least 1,
        // since this runs only when something is due.
        if (!due || moveToNextRepeat(notification, now))
            remaining.push_back(std::move(notification));
    }
    state_.scheduled = std::move(remaining);
    save();
    lmLog("Notifications: %zu reminder(s) not shown; the user declined notifications", dropped);
}

void LocalNotificationCenter::armTimer(double now)
{
    // The old timer is invalidated first, so at most one is ever armed.
    if (nextDue_)
        nextDue_->invalidate();
    nextDue_ = nullptr;
    double next = 0;
    bool any = false;
    for (const LocalNotification& notification : state_.scheduled) {
        // Only dates strictly after now count, and ties keep the earliest entry. For example, with
        // now 100 and dates 90, 150 and 120, 90 is skipped and the timer fires after 20.
        if (!isDue(notification, now) && (!any || notification.fireDate < next)) {
            next = notification.fireDate;
            any = true;
        }
    }
    // When every reminder is due or the list is empty, no timer is armed.
    if (any)
        nextDue_ = RunLoop::main()->scheduleTimer(next - now, false, [this](Timer&) { deliverDueNotifications(); });
}
