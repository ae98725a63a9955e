#pragma once
// Animates a float property of the target, named by a key, from one value to another. Nodes
// offer their rotation, scales, skews, depth and (with LMRGBAProtocol) opacity by their names;
// other objects offer their own properties through LMKeyValueCoding.

#include "actions/LMActionInterval.h"

#include <string>

// Float properties that an object lets a tween set by name.
class LMKeyValueCoding {
public:
    virtual ~LMKeyValueCoding() = default;

    virtual bool hasKey(const std::string& key) const = 0;
    virtual void setValueForKey(const std::string& key, float value) = 0;
};

class LMActionTween : public LMActionInterval {
public:
    static LMRef<LMActionTween> actionWithDuration(lmTime duration, const std::string& key, float from, float to);
    virtual bool initWithDuration(lmTime duration, const std::string& key, float from, float to);

    // Same duration, key and values.
    LMRef<LMAction> copy() const override;
    // From and to exchanged.
    LMRef<LMFiniteTimeAction> reverse() const override;

    // Fails an assertion when the target has no float property of that key.
    void startWithTarget(LMObject* target) override;
    // The property becomes to - delta x (1 - t): from at t = 0, to at t = 1.
    void update(lmTime time) override;

protected:
    LMActionTween() = default;
    using LMActionInterval::initWithDuration;

private:
    using Setter = void (*)(LMObject* target, const std::string& key, float value);

    std::string key_;
    float from_ = 0;
    float to_ = 0;
    float delta_ = 0;
    // Found at start, so an update is one call.
    Setter setter_ = nullptr;
};
