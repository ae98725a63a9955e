/*
 * Linear lookups over a group's objects by their "name" entry and over its properties by key, each
 * giving null when nothing matches.
 */
#include "content/tilemap/LMTMXObjectGroup.h"

const PropertyValue::Dictionary* LMTMXObjectGroup::objectNamed(const std::string& name) const
{
    for (const PropertyValue::Dictionary& object : objects_) {
        auto found = object.find("name");
        // An object without a "name" entry is skipped rather than matched.
        if (found != object.end() && found->second == PropertyValue(name))
            return &object;
    }
    return nullptr;
}

const PropertyValue* LMTMXObjectGroup::propertyNamed(const std::string& name) const
{
    auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}
