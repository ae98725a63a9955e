/*
 * A group that keeps each added object retained together with its interrupt-protocol view and
 * relays its own mute and enabled values to every member. A member added later is brought to the
 * group's current values, and each setter does nothing when the value is unchanged.
 */
#include "echora/ECAudioInterrupt.h"

#include <algorithm>

LMRef<ECAudioInterruptTargetGroup> ECAudioInterruptTargetGroup::create()
{
    return LMRef<ECAudioInterruptTargetGroup>::adopt(new ECAudioInterruptTargetGroup);
}

void ECAudioInterruptTargetGroup::addAudioInterruptTarget(LMObject* object)
{
    // The cast is done once here and its result is stored beside the retained object, so the
    // setters call members without casting again.
    auto* target = dynamic_cast<ECAudioInterruptProtocol*>(object);
    if (!target)
        return;
    target->setMute(mute_);
    target->setEnabled(enabled_);
    children_.push_back({LMRef<LMObject>(object), target});
}

void ECAudioInterruptTargetGroup::removeAudioInterruptTarget(LMObject* object)
{
    auto found = std::find_if(children_.begin(), children_.end(),
                              [object](const Member& m) { return m.object.get() == object; });
    if (found != children_.end())
        children_.erase(found);
}

void ECAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value returns early, so members are not told again.
    if (mute == mute_)
        return;
    mute_ = mute;
    for (const Member& m : children_)
        m.target->setMute(mute);
}

void ECAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    for (const Member& m : children_)
        m.target->setEnabled(enabled);
}
