/*
 * Implements the key-named tween. Each startWithTarget resolves a setter function for the key on
 * that target. Key-value coding is tried first, then opacity on RGBA targets, then a fixed table
 * of node setters. update only calls the resolved setter with the interpolated value. Because the
 * lookup is repeated at every start, one tween can run on targets of different kinds.
 */
#include "actions/LMActionTween.h"

#include "actions/LMFadeActions.h"
#include "nodes/LMNode.h"
#include "support/LMProtocols.h"

#include "Log.h"

#include <string_view>

namespace {

using PropertySetter = void (*)(LMObject* target, const std::string& key, float value);

// Adapts a node's float setter to the common setter shape and ignores the key. It relies on
// setterFor having checked that the target is an LMNode.
template <void (LMNode::*Set)(float)>
void setNodeProperty(LMObject* target, const std::string&, float value)
{
    (static_cast<LMNode*>(target)->*Set)(value);
}

struct NodeProperty {
    std::string_view key;
    PropertySetter set;
};

// Scanned in order. Keys must match exactly, including case.
constexpr NodeProperty kNodeProperties[] = {
    {"rotation", &setNodeProperty<&LMNode::setRotation>},
    {"scale", &setNodeProperty<&LMNode::setScale>},
    {"scaleX", &setNodeProperty<&LMNode::setScaleX>},
    {"scaleY", &setNodeProperty<&LMNode::setScaleY>},
    {"skewX", &setNodeProperty<&LMNode::setSkewX>},
    {"skewY", &setNodeProperty<&LMNode::setSkewY>},
    {"vertexZ", &setNodeProperty<&LMNode::setVertexZ>},
};

void setByCoding(LMObject* target, const std::string& key, float value)
{
    // Only chosen after setterFor found key-value coding that reports this key.
    dynamic_cast<LMKeyValueCoding*>(target)->setValueForKey(key, value);
}

void setOpacity(LMObject* target, const std::string&, float value)
{
    // The float passes through lmColorByte before it reaches the protocol's opacity setter.
    dynamic_cast<LMRGBAProtocol*>(target)->setOpacity(lmColorByte(value));
}

// The setter for the key on this target, or null when it has no such float property.
PropertySetter setterFor(LMObject* target, const std::string& key)
{
    // Checked first, so an object that offers a key such as "rotation" through key-value coding
    // overrides the node setter of that name.
    if (auto* coding = dynamic_cast<LMKeyValueCoding*>(target); coding && coding->hasKey(key))
        return &setByCoding;
    if (key == "opacity" && dynamic_cast<LMRGBAProtocol*>(target))
        return &setOpacity;
    if (!dynamic_cast<LMNode*>(target))
        return nullptr;
    for (const NodeProperty& property : kNodeProperties)
        if (property.key == key)
            return property.set;
    return nullptr;
}

} // namespace

LMRef<LMActionTween> LMActionTween::actionWithDuration(lmTime duration, const std::string& key, float from, float to)
{
    return lmInit(new LMActionTween, [&](LMActionTween& t) { return t.initWithDuration(duration, key, from, to); });
}

bool LMActionTween::initWithDuration(lmTime duration, const std::string& key, float from, float to)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    key_ = key;
    from_ = from;
    to_ = to;
    return true;
}

LMRef<LMAction> LMActionTween::copy() const
{
    return actionWithDuration(duration_, key_, from_, to_);
}

LMRef<LMFiniteTimeAction> LMActionTween::reverse() const
{
    return actionWithDuration(duration_, key_, to_, from_);
}

void LMActionTween::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    delta_ = to_ - from_;
    // Resolved again at each start, because a copy or restart may run on a different target.
    setter_ = setterFor(target, key_);
    LMAssert(setter_ != nullptr, "ActionTween: the target has no float property \"%s\"", key_.c_str());
}

void LMActionTween::update(lmTime time)
{
    // Counted back from to_, so t = 1 gives exactly to_. Example: from 10 to 30 at t = 0.25 gives
    // 30 - 20 x 0.75 = 15.
    setter_(target_, key_, to_ - delta_ * (1 - time));
}
