#pragma once
// A stand-in for the desktop's notification service on a test's bus: it owns
// org.freedesktop.Notifications, answers each Notify call with a new id and records the call.
// It serves the bus on a thread of its own from construction until destruction; a test can make it
// hold its answers, as a slow service does, or refuse a call.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct RecordedNotify {
    std::string appName;
    uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    int32_t expireTimeout = 0;

    friend bool operator==(const RecordedNotify&, const RecordedNotify&) = default;
};

class NotificationRecorder {
public:
    // Answers once the name is owned (or owning it failed: see `serving`).
    explicit NotificationRecorder(const std::string& busAddress);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    bool serving() const { return serving_; }
    // The calls answered with an id, in order.
    std::vector<RecordedNotify> calls() const;
    // The bodies of those calls.
    std::vector<std::string> bodies() const;

    // Answers the call with this number (1: the first call the recorder gets) with an error, as a
    // service that refuses a notification does; that call is not recorded.
    void refuseCall(size_t number);

    // From `holdAnswers` until `releaseAnswers` (or the end), each call is recorded at once and
    // answered only then.
    void holdAnswers();
    void releaseAnswers();

    // Called by the bus thread for each Notify; answers the id, none for a refused call.
    std::optional<uint32_t> record(RecordedNotify call);

private:
    void serve(const std::string& address, std::promise<bool> ready);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<RecordedNotify> calls_;
    size_t received_ = 0;
    size_t refused_ = 0;  // the number of the call to refuse; 0: none
    bool holding_ = false;
    std::atomic<bool> stop_{false};
    bool serving_ = false;
    std::thread thread_;
};
