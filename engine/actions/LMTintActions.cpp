/*
 * Tint actions capture the target's colour at start and set a new colour on each update; each
 * channel is start plus delta times progress, passed through lmColorByte. The to-variant derives
 * its deltas from the goal and the captured colour on every update, while the by-variant stores
 * signed deltas.
 */
#include "actions/LMTintActions.h"

#include "actions/LMFadeActions.h"
#include "support/LMProtocols.h"

namespace {

GLubyte channel(float from, float delta, lmTime time)
{
    // Example: 200 plus 100 at time 1 gives 300, which is stored as 255.
    return lmColorByte(from + delta * time);
}

} // namespace

LMRef<LMTintTo> LMTintTo::actionWithDuration(lmTime duration, GLubyte red, GLubyte green, GLubyte blue)
{
    return lmInit(new LMTintTo, [&](LMTintTo& t) { return t.initWithDuration(duration, red, green, blue); });
}

bool LMTintTo::initWithDuration(lmTime duration, GLubyte red, GLubyte green, GLubyte blue)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    to_ = {red, green, blue};
    return true;
}

LMRef<LMAction> LMTintTo::copy() const
{
    return actionWithDuration(duration_, to_.r, to_.g, to_.b);
}

void LMTintTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    from_ = lmColorTarget(target)->color();
}

void LMTintTo::update(lmTime time)
{
    // The differences are taken as floats, so a falling channel gets a negative delta: from 200 to
    // 50 at time 0.5 gives 125.
    lmColorTarget(target_)->setColor({channel(from_.r, float(to_.r) - float(from_.r), time),
                                   channel(from_.g, float(to_.g) - float(from_.g), time),
                                   channel(from_.b, float(to_.b) - float(from_.b), time)});
}

LMRef<LMTintBy> LMTintBy::actionWithDuration(lmTime duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    return lmInit(new LMTintBy,
                  [&](LMTintBy& t) { return t.initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

bool LMTintBy::initWithDuration(lmTime duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return true;
}

LMRef<LMAction> LMTintBy::copy() const
{
    return actionWithDuration(duration_, deltaR_, deltaG_, deltaB_);
}

LMRef<LMFiniteTimeAction> LMTintBy::reverse() const
{
    // Negation promotes to int, so the result is cast back to int16_t.
    return actionWithDuration(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                              static_cast<int16_t>(-deltaB_));
}

void LMTintBy::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    lmColor3B color = lmColorTarget(target)->color();
    fromR_ = color.r;
    fromG_ = color.g;
    fromB_ = color.b;
}

void LMTintBy::update(lmTime time)
{
    // Deltas may be negative: a channel of 100 with delta -150 clamps at 0 once time passes about
    // 0.67.
    lmColorTarget(target_)->setColor(
        {channel(fromR_, deltaR_, time), channel(fromG_, deltaG_, time), channel(fromB_, deltaB_, time)});
}
