#pragma once
// How one child of a parallax node follows the node: a movement ratio and a resting offset.

#include "Geometry.h"
#include "LMObject.h"

class LMNode;

class CGPointObject : public LMObject {
public:
    static LMRef<CGPointObject> pointWithCGPoint(Point ratio, Point offset);
    virtual bool initWithCGPoint(Point ratio, Point offset);

    Point ratio() const { return ratio_; }
    void setRatio(Point ratio) { ratio_ = ratio; }
    Point offset() const { return offset_; }
    void setOffset(Point offset) { offset_ = offset; }
    // Not retained: the parallax node owns its children.
    LMNode* child() const { return child_; }
    void setChild(LMNode* child) { child_ = child; }

protected:
    CGPointObject() = default;

private:
    Point ratio_;
    Point offset_;
    LMNode* child_ = nullptr;
};
