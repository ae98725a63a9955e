/*
 * Makes parallax child records that hold a ratio and an offset; initialising one only stores them
 * and never fails.
 */
#include "content/parallax/CGPointObject.h"

LMRef<CGPointObject> CGPointObject::pointWithCGPoint(Point ratio, Point offset)
{
    return lmInit(new CGPointObject, [&](CGPointObject& record) { return record.initWithCGPoint(ratio, offset); });
}

bool CGPointObject::initWithCGPoint(Point ratio, Point offset)
{
    ratio_ = ratio;
    offset_ = offset;
    return true;
}
