/*
 * Serves org.freedesktop.Notifications on a given bus from its own thread and records each Notify
 * call, so tests can look at what was sent. The constructor starts the thread and blocks until the
 * thread has connected and requested the name, keeping the outcome in serving_. onNotify parses
 * each Notify and hands it to record(). record() stores the call under the mutex and answers with
 * its 1-based position as the id. It can also refuse one chosen call, and while answers are held
 * it blocks the serving thread before the reply goes out.
 */
#include "NotificationRecorder.h"

#include <systemd/sd-bus.h>

namespace {

constexpr uint64_t kPollMicroseconds = 20'000;

int onNotify(sd_bus_message* call, void* recorder, sd_bus_error*)
{
    const char* appName = nullptr;
    const char* appIcon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    RecordedNotify recorded;
    // Reads the app name, replaces-id, icon, summary and body, skips the actions array and hints
    // dictionary unread, then reads the timeout; a negative result is returned to sd-bus, which
    // turns it into an error reply.
    int result = sd_bus_message_read(call, "susss", &appName, &recorded.replacesId, &appIcon, &summary, &body);
    if (result >= 0)
        result = sd_bus_message_skip(call, "asa{sv}");
    if (result >= 0)
        result = sd_bus_message_read(call, "i", &recorded.expireTimeout);
    if (result < 0)
        return result;
    recorded.appName = appName;
    recorded.appIcon = appIcon;
    recorded.summary = summary;
    recorded.body = body;
    const std::optional<uint32_t> id = static_cast<NotificationRecorder*>(recorder)->record(std::move(recorded));
    if (!id)
        return sd_bus_reply_method_errorf(call, "org.freedesktop.Notifications.Error.Refused", "notification refused");
    return sd_bus_reply_method_return(call, "u", *id);
}

const sd_bus_vtable kNotifications[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", onNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

NotificationRecorder::NotificationRecorder(const std::string& busAddress)
{
    std::promise<bool> ready;
    std::future<bool> owned = ready.get_future();
    thread_ = std::thread(&NotificationRecorder::serve, this, busAddress, std::move(ready));
    serving_ = owned.get();
}

NotificationRecorder::~NotificationRecorder()
{
    // Answers are released first, so a record() waiting on released_ returns and the loop gets
    // back to checking stop_; without this, join could wait forever.
    releaseAnswers();
    stop_ = true;
    thread_.join();
}

void NotificationRecorder::holdAnswers()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void NotificationRecorder::releaseAnswers()
{
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    released_.notify_all();
}

std::vector<RecordedNotify> NotificationRecorder::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> NotificationRecorder::bodies() const
{
    std::vector<std::string> bodies;
    for (const RecordedNotify& call : calls())
        bodies.push_back(call.body);
    return bodies;
}

void NotificationRecorder::refuseCall(size_t number)
{
    std::lock_guard lock(mutex_);
    refused_ = number;
}

std::optional<uint32_t> NotificationRecorder::record(RecordedNotify call)
{
    std::unique_lock lock(mutex_);
    // received_ counts every call, refused ones included. With refuseCall(2), the second Notify
    // gets an error and is not recorded, and the third is then recorded with id 2.
    if (++received_ == refused_)
        return std::nullopt;
    calls_.push_back(std::move(call));
    const auto id = static_cast<uint32_t>(calls_.size());
    // The wait runs on the serving thread, so it holds back this reply and every later one until
    // releaseAnswers; the call is already visible in calls().
    released_.wait(lock, [this] { return !holding_; });
    return id;
}

void NotificationRecorder::serve(const std::string& address, std::promise<bool> ready)
{
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    const bool owned = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0
        && sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0
        && sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                    kNotifications, this) >= 0
        && sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) >= 0;
    // Set before the loop, so a failed setup still lets the constructor return, with serving_
    // false.
    ready.set_value(owned);
    while (owned && !stop_) {
        const int processed = sd_bus_process(bus, nullptr);
        // Zero means nothing was pending, so the thread waits at most 20 ms and then checks stop_
        // again.
        if (processed == 0)
            sd_bus_wait(bus, kPollMicroseconds);
        else if (processed < 0)
            break;
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}
