/*
 * Converts the touch's current and previous window positions into another view's coordinates, or
 * returns them unchanged when no view is given.
 */
#include "ViewTouch.h"

#include "View.h"

Point ViewTouch::locationInView(const View* other) const
{
    return other ? other->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

Point ViewTouch::previousLocationInView(const View* other) const
{
    return other ? other->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}
