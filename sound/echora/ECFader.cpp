/*
 * Drives a property modifier from the shared scheduler's per-frame updates: the fader holds the
 * modifier, and through it the target, until the fade reaches 1, until nothing else holds the
 * target, or until stop unschedules it.
 */
#include "echora/ECFader.h"

LMRef<ECFader> ECFader::fade(ECPropertyModifier* modifier, lmTime duration)
{
    auto fader = LMRef<ECFader>::adopt(new ECFader);
    if (!modifier)
        return fader;
    fader->modifier_ = LMRef<ECPropertyModifier>(modifier);
    fader->duration_ = duration;
    modifier->modify(0.0f);
    LMScheduler::sharedScheduler()->scheduleUpdateForTarget(fader.get(), 0, false);
    return fader;
}

void ECFader::stop()
{
    if (!modifier_)
        return;
    modifier_ = nullptr;
    LMScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

bool ECFader::targetAbandoned() const
{
    LMObject* target = modifier_->target();
    return target && target->retainCount() == 1;
}

void ECFader::update(lmTime dt)
{
    if (!modifier_)
        return;
    // A target nobody else holds is on its way out: touching it would only keep it playing.
    if (targetAbandoned()) {
        stop();
        return;
    }
    elapsed_ += dt;
    // With a duration of 0.5 and frames of 0.2, t runs 0.4, 0.8, then 1.2, which is passed on as
    // it is before the fader stops.
    float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    modifier_->modify(t);
    if (t >= 1.0f)
        stop();
}
