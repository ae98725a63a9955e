/*
 * Opacity actions on any target with LMRGBAProtocol. FadeIn and FadeOut scale 255 by the eased
 * time, FadeTo interpolates from the opacity read at start, and every value goes through
 * lmColorByte before setOpacity. FadeIn and FadeOut are each other's reverse.
 */
#include "actions/LMFadeActions.h"

#include "actions/lmActionTarget.h"
#include "support/LMProtocols.h"

#include <algorithm>
#include <cmath>

LMRGBAProtocol* lmColorTarget(LMObject* target)
{
    return lmActionTargetAs<LMRGBAProtocol>(target, "LMRGBAProtocol");
}

GLubyte lmColorByte(float value)
{
    // NaN fails both comparisons of clamp's contract; treat it as 0.
    if (std::isnan(value))
        return 0;
    // Truncate first, then clamp: 127.5 becomes 127, and an overshooting ease at 1.1 gives 280.5,
    // which is held at 255.
    return static_cast<GLubyte>(std::clamp(std::trunc(value), 0.0f, 255.0f));
}

LMRef<LMFadeIn> LMFadeIn::actionWithDuration(lmTime duration)
{
    return lmInit(new LMFadeIn, [&](LMFadeIn& f) { return f.initWithDuration(duration); });
}

LMRef<LMAction> LMFadeIn::copy() const
{
    return actionWithDuration(duration_);
}

LMRef<LMFiniteTimeAction> LMFadeIn::reverse() const
{
    return LMFadeOut::actionWithDuration(duration_);
}

void LMFadeIn::update(lmTime time)
{
    lmColorTarget(target_)->setOpacity(lmColorByte(255 * time));
}

LMRef<LMFadeOut> LMFadeOut::actionWithDuration(lmTime duration)
{
    return lmInit(new LMFadeOut, [&](LMFadeOut& f) { return f.initWithDuration(duration); });
}

LMRef<LMAction> LMFadeOut::copy() const
{
    return actionWithDuration(duration_);
}

LMRef<LMFiniteTimeAction> LMFadeOut::reverse() const
{
    return LMFadeIn::actionWithDuration(duration_);
}

void LMFadeOut::update(lmTime time)
{
    lmColorTarget(target_)->setOpacity(lmColorByte(255 * (1 - time)));
}

LMRef<LMFadeTo> LMFadeTo::actionWithDuration(lmTime duration, GLubyte opacity)
{
    return lmInit(new LMFadeTo, [&](LMFadeTo& f) { return f.initWithDuration(duration, opacity); });
}

bool LMFadeTo::initWithDuration(lmTime duration, GLubyte opacity)
{
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    toOpacity_ = opacity;
    return true;
}

LMRef<LMAction> LMFadeTo::copy() const
{
    return actionWithDuration(duration_, toOpacity_);
}

void LMFadeTo::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // Read after the base start, so a reused action fades from whatever opacity the node has now.
    fromOpacity_ = lmColorTarget(target)->opacity();
}

void LMFadeTo::update(lmTime time)
{
    // Computed in float because the opacity can go down: from 200 to 50 at time 0.5, delta is -150
    // and the opacity is 125.
    float delta = static_cast<float>(toOpacity_) - static_cast<float>(fromOpacity_);
    lmColorTarget(target_)->setOpacity(lmColorByte(fromOpacity_ + delta * time));
}
