/*
 * Creates switches whose frame keeps its origin but always takes kSize, and flips the state with
 * one value-changed event when a tap ends inside; setOn itself sends nothing.
 */
#include "Switch.h"

LMRef<Switch> Switch::switchWithFrame(const Rect& frame)
{
    return lmInit(new Switch, [&](Switch& s) { return s.initWithFrame(frame); });
}

bool Switch::initWithFrame(const Rect& frame)
{
    return View::initWithFrame({frame.origin, kSize});
}

void Switch::setOn(bool on, bool /*animated*/)
{
    on_ = on;
}

void Switch::endTracking(const Point& /*location*/, bool inside)
{
    if (!inside)
        return;
    setOn(!on_, true);
    sendActionsForControlEvents(kControlEventValueChanged);
}
