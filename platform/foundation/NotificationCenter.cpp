/*
 * Keeps observers in a locked list inside shared state, which each registration reaches only
 * through a weak reference. A post copies the matching registrations under the lock and calls them
 * after releasing it, checking each one's active flag just before its call. Any removal clears
 * that flag before taking the registration out of the list.
 */
#include "NotificationCenter.h"

#include "LMSingleton.h"

#include <algorithm>
#include <atomic>

struct ObserverToken::Registration {
    std::string name;
    const void* sender;
    NotificationCenter::Callback callback;
    // A post's copy still holds the registration after it leaves the list, so this flag is what
    // keeps a removed callback from running.
    std::atomic<bool> active{true};
    // Weak, so a registration never keeps the centre's state alive; once the centre is gone,
    // reset() finds nothing to lock.
    std::weak_ptr<NotificationCenter::State> center;
};

struct NotificationCenter::State {
    LMMutex mutex;
    std::vector<std::shared_ptr<ObserverToken::Registration>> observers LM_GUARDED_BY(mutex);
};

namespace {

constinit LMSingleton<NotificationCenter> gDefaultCenter;

} // namespace

ObserverToken::ObserverToken(ObserverToken&& other) noexcept : registration_(std::move(other.registration_))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // Drops the observer this token held, which would otherwise stay registered with no token
        // left to remove it.
        reset();
        registration_ = std::move(other.registration_);
    }
    return *this;
}

bool ObserverToken::isActive() const
{
    return registration_ && registration_->active.load(std::memory_order_acquire);
}

void ObserverToken::reset()
{
    if (!registration_)
        return;
    registration_->active.store(false, std::memory_order_release);
    if (auto state = registration_->center.lock()) {
        LMLockGuard lock(state->mutex);
        // Compares the shared pointers, so only this registration goes, even when another has the
        // same name and sender.
        std::erase(state->observers, registration_);
    }
    registration_.reset();
}

LMRef<NotificationCenter> NotificationCenter::defaultCenter()
{
    return gDefaultCenter.retained([] { return LMRef<NotificationCenter>::adopt(new NotificationCenter); });
}

void NotificationCenter::purgeDefaultCenter()
{
    // Threads still holding the old centre keep it, but with no observers left to call.
    if (LMRef<NotificationCenter> center = gDefaultCenter.take())
        center->removeAllObservers();
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter()
{
    removeAllObservers();
}

void NotificationCenter::removeAllObservers()
{
    LMLockGuard lock(state_->mutex);
    for (auto& registration : state_->observers)
        registration->active.store(false, std::memory_order_release);
    state_->observers.clear();
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* sender, Callback callback)
{
    auto registration = std::make_shared<ObserverToken::Registration>();
    registration->name = name;
    registration->sender = sender;
    registration->callback = std::move(callback);
    registration->center = state_;
    LMLockGuard lock(state_->mutex);
    state_->observers.push_back(registration);
    return ObserverToken(std::move(registration));
}

void NotificationCenter::post(const std::string& name, const void* sender, PropertyValue::Dictionary userInfo)
{
    post(Notification{name, sender, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification)
{
    // Observers run without the lock, so that they can add and remove observers and post.
    std::vector<std::shared_ptr<ObserverToken::Registration>> matching;
    {
        LMLockGuard lock(state_->mutex);
        for (const auto& registration : state_->observers) {
            // An empty registered name matches every name and a null sender any sender: one added
            // as ("saved", nullptr) gets post("saved", &a) and post("saved", &b), not
            // post("closed", &a).
            if (!registration->name.empty() && registration->name != notification.name)
                continue;
            if (registration->sender && registration->sender != notification.sender)
                continue;
            matching.push_back(registration);
        }
    }
    for (const auto& registration : matching) {
        if (registration->active.load(std::memory_order_acquire))
            registration->callback(notification);
    }
}
