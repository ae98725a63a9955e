/*
 * Provides two process-wide sinks, created on first use as function-local statics. Every accessor
 * takes the sink's mutex, so collection switches, logging, copies of the events and reset each see
 * a consistent state.
 */
#include "cloud/EventSink.h"

#include "Log.h"

EventSink& EventSink::analytics()
{
    static EventSink sink("Analytics");
    return sink;
}

EventSink& EventSink::crashReporter()
{
    static EventSink sink("CrashReporter");
    return sink;
}

bool EventSink::isCollectionEnabled() const
{
    LMLockGuard lock(mutex_);
    return enabled_;
}

void EventSink::setCollectionEnabled(bool enabled)
{
    LMLockGuard lock(mutex_);
    enabled_ = enabled;
}

bool EventSink::logEvent(const std::string& name, const PropertyValue::Dictionary& parameters)
{
    LMLockGuard lock(mutex_);
    if (!enabled_)
        return false;
    // When the deque is full the oldest event is dropped first; for example the 257th event pushes
    // out the first.
    if (events_.size() == kCapacity)
        events_.pop_front();
    events_.push_back({name, parameters});
    // Only the event name reaches the log; the parameters stay in memory.
    lmLog("%s: %s", tag_, name.c_str());
    return true;
}

std::deque<EventSink::Event> EventSink::events() const
{
    LMLockGuard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return events_;
}

void EventSink::reset()
{
    LMLockGuard lock(mutex_);
    // Back to the start state: collection off and nothing kept.
    enabled_ = false;
    events_.clear();
}
