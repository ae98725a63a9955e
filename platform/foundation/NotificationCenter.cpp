#include "NotificationCenter.h"

#include <algorithm>
#include <atomic>

struct ObserverToken::Registration {
    std::string name;
    const void* sender;
    NotificationCenter::Callback callback;
    std::atomic<bool> active{true};
    std::weak_ptr<NotificationCenter::State> center;
};

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<ObserverToken::Registration>> observers;
};

namespace {

std::atomic<NotificationCenter*> gDefaultCenter{nullptr};
std::mutex gDefaultCenterMutex;

} // namespace

ObserverToken::ObserverToken(ObserverToken&& other) noexcept : registration_(std::move(other.registration_))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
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
        std::lock_guard lock(state->mutex);
        std::erase(state->observers, registration_);
    }
    registration_.reset();
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    if (NotificationCenter* center = gDefaultCenter.load(std::memory_order_acquire))
        return *center;
    std::lock_guard lock(gDefaultCenterMutex);
    if (!gDefaultCenter.load(std::memory_order_relaxed))
        gDefaultCenter.store(new NotificationCenter, std::memory_order_release);
    return *gDefaultCenter.load(std::memory_order_relaxed);
}

void NotificationCenter::purgeDefaultCenter()
{
    // Deleted after unlocking: what it frees may ask for the shared one again.
    NotificationCenter* purged = nullptr;
    {
        std::lock_guard lock(gDefaultCenterMutex);
        purged = gDefaultCenter.exchange(nullptr);
    }
    delete purged;
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter()
{
    {
        std::lock_guard lock(state_->mutex);
        for (auto& registration : state_->observers)
            registration->active.store(false, std::memory_order_release);
        state_->observers.clear();
    }
    NotificationCenter* self = this;
    gDefaultCenter.compare_exchange_strong(self, nullptr);
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* sender, Callback callback)
{
    auto registration = std::make_shared<ObserverToken::Registration>();
    registration->name = name;
    registration->sender = sender;
    registration->callback = std::move(callback);
    registration->center = state_;
    std::lock_guard lock(state_->mutex);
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
        std::lock_guard lock(state_->mutex);
        for (const auto& registration : state_->observers) {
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
