/*
 * Creates touches and stores the touches of one event as a retained vector in insertion order.
 * Membership is a linear scan by pointer identity, so each add or lookup costs one pass over the
 * set.
 */
#include "touch/Touch.h"

#include <algorithm>

LMRef<Touch> Touch::touchInView(LMObject* view, Point location, double timestamp)
{
    LMRef<Touch> touch = LMRef<Touch>::adopt(new Touch);
    touch->view_ = LMRef<LMObject>(view);
    // At landing the previous location equals the current one, so the first movement delta is
    // zero.
    touch->location_ = touch->previousLocation_ = location;
    touch->timestamp_ = timestamp;
    return touch;
}

void Touch::moveTo(Point location, double timestamp)
{
    previousLocation_ = location_;
    location_ = location;
    timestamp_ = timestamp;
}

TouchSet::TouchSet(std::initializer_list<Touch*> touches)
{
    for (Touch* touch : touches)
        addObject(touch);
}

bool TouchSet::containsObject(const Touch* touch) const
{
    return std::any_of(touches_.begin(), touches_.end(), [&](const LMRef<Touch>& t) { return t.get() == touch; });
}

void TouchSet::addObject(Touch* touch)
{
    // A null touch is ignored and a duplicate keeps the first entry, so the order stays that of
    // the first insertion.
    if (touch && !containsObject(touch))
        touches_.emplace_back(touch);
}

void TouchSet::removeObject(const Touch* touch)
{
    // Erasing from the vector keeps the remaining touches in their order. A missing touch is
    // ignored.
    auto found = std::find_if(touches_.begin(), touches_.end(), [&](const LMRef<Touch>& t) { return t.get() == touch; });
    if (found != touches_.end())
        touches_.erase(found);
}
