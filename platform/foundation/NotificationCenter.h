#pragma once
// Named notifications, delivered synchronously to observers on the posting thread.

#include "LMObject.h"
#include "PropertyValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Notification {
    std::string name;
    const void* sender = nullptr;  // identity only; never dereferenced
    PropertyValue::Dictionary userInfo;
};

class NotificationCenter;

// Keeps one observer registered for as long as it lives; destroying or resetting it removes the
// observer. Safe to outlive its centre.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    // Removes the observer now; an observer removed during a post is not called later in it.
    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Registration;
    explicit ObserverToken(std::shared_ptr<Registration> registration) : registration_(std::move(registration)) {}
    std::shared_ptr<Registration> registration_;
};

class NotificationCenter : public LMObject {
public:
    using Callback = std::function<void(const Notification&)>;

    // The process-wide centre, made on first use; any thread may ask, and the reference stays
    // valid through a purge on another thread.
    static LMRef<NotificationCenter> defaultCenter();
    // Ends the default centre: its observers are dropped, also for a thread still holding it.
    // The next `defaultCenter()` makes a fresh one.
    static void purgeDefaultCenter();

    NotificationCenter();
    ~NotificationCenter() override;

    // Calls `callback` for every post of `name` (empty: every name) from `sender` (null: any
    // sender). Observers are called in the order they were added. Safe during a post: an observer
    // added then is first called by the next post.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, const void* sender, Callback callback);

    // Calls the matching observers now, on this thread. Safe from any thread.
    void post(const std::string& name, const void* sender = nullptr, PropertyValue::Dictionary userInfo = {});
    void post(const Notification& notification);

private:
    friend class ObserverToken;
    struct State;
    void removeAllObservers();
    std::shared_ptr<State> state_;
};
