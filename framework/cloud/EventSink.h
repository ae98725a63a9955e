#pragma once
// The analytics and crash-report clients: local sinks that keep what they are given while their
// data collection is on, and drop it while it is off (the start state). They keep the latest
// kCapacity entries in memory and write each one to the log. Safe from any thread.

#include "QVExport.h"

#include "foundation/PropertyValue.h"
#include "LMMutex.h"

#include <cstddef>
#include <deque>
#include <string>

class QV_EXPORT EventSink {
public:
    struct Event {
        std::string name;
        PropertyValue::Dictionary parameters;
    };

    static EventSink& analytics();
    static EventSink& crashReporter();

    bool isCollectionEnabled() const;
    void setCollectionEnabled(bool enabled);

    // Keeps the event when collection is on; answers whether it was kept.
    bool logEvent(const std::string& name, const PropertyValue::Dictionary& parameters = {});

    std::deque<Event> events() const;
    // Drops the kept events and switches collection off (tests).
    void reset();

    static constexpr std::size_t kCapacity = 256;

private:
    explicit EventSink(const char* tag) : tag_(tag) {}

    const char* tag_;
    mutable LMMutex mutex_;
    bool enabled_ LM_GUARDED_BY(mutex_) = false;
    std::deque<Event> events_ LM_GUARDED_BY(mutex_);
};
