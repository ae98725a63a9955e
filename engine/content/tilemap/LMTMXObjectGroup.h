#pragma once
// A named group of map objects (each a dictionary of its attributes and properties).

#include "Geometry.h"
#include "LMObject.h"
#include "foundation/PropertyValue.h"

#include <string>
#include <vector>

class LMTMXObjectGroup : public LMObject {
public:
    static LMRef<LMTMXObjectGroup> objectGroup() { return LMRef<LMTMXObjectGroup>::adopt(new LMTMXObjectGroup); }

    const std::string& groupName() const { return groupName_; }
    void setGroupName(std::string name) { groupName_ = std::move(name); }
    // In pixels.
    Point positionOffset() const { return positionOffset_; }
    void setPositionOffset(Point offset) { positionOffset_ = offset; }
    const std::vector<PropertyValue::Dictionary>& objects() const { return objects_; }
    std::vector<PropertyValue::Dictionary>& objects() { return objects_; }
    void setObjects(std::vector<PropertyValue::Dictionary> objects) { objects_ = std::move(objects); }
    const PropertyValue::Dictionary& properties() const { return properties_; }
    PropertyValue::Dictionary& properties() { return properties_; }
    void setProperties(PropertyValue::Dictionary properties) { properties_ = std::move(properties); }

    // The first object whose "name" is the name, or null. The pointer lives until the objects change.
    const PropertyValue::Dictionary* objectNamed(const std::string& name) const;
    // The group's property, or null.
    const PropertyValue* propertyNamed(const std::string& name) const;

protected:
    LMTMXObjectGroup() { objects_.reserve(10); }

private:
    std::string groupName_;
    Point positionOffset_;
    std::vector<PropertyValue::Dictionary> objects_;
    PropertyValue::Dictionary properties_;
};
