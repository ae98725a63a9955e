/*
 * Wraps an interval action and replays it on a bent time scale. Each ease takes the inner action's
 * duration, starts and stops the inner action together with itself, and on update hands the inner
 * action easedTime of the normalised time instead of the time itself. copy and reverse rebuild the
 * ease through the virtual makeAround, which lets the rate and period subclasses carry their
 * parameter over. The curves run from 0 at time 0 to about 1 at time 1. In-between values can
 * leave that range: back curves dip below 0 or rise above 1, elastic curves swing around the end
 * value, and bounce curves touch it more than once.
 */
#include "actions/LMActionEase.h"

#include "actions/lmActionTarget.h"

#include "Log.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = kPi * 2;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
constexpr float kDefaultPeriod = 0.3f;
constexpr float kInOutPeriod = kDefaultPeriod * 1.5f;

float powerOfTwo(float exponent)
{
    return std::pow(2.0f, exponent);
}

} // namespace

// --- LMActionEase -----------------------------------------------------------------------------

LMRef<LMActionEase> LMActionEase::actionWithAction(LMActionInterval* action)
{
    return lmInit(new LMActionEase, [&](LMActionEase& ease) { return ease.initWithAction(action); });
}

bool LMActionEase::initWithAction(LMActionInterval* action)
{
    LMAssert(action != nullptr, "Ease: arguments must be non-nil");
    // The ease gets exactly the inner action's duration, so both reach the end of their time
    // together.
    if (!initWithDuration(action->duration()))
        return false;
    other_ = LMRef<LMActionInterval>(action);
    return true;
}

LMRef<LMAction> LMActionEase::copy() const
{
    // Copies the inner action and wraps it again through makeAround, so a subclass's rate or
    // period survives the copy.
    return makeAround(lmCopy(other_.get()).get());
}

LMRef<LMFiniteTimeAction> LMActionEase::reverse() const
{
    return makeAround(reversedOther().get());
}

LMRef<LMActionEase> LMActionEase::makeAround(LMActionInterval* inner) const
{
    return actionWithAction(inner);
}

void LMActionEase::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // Both share the target, since only the inner action changes the node.
    other_->startWithTarget(target);
}

void LMActionEase::stop()
{
    // The inner action is stopped before the ease itself, through a helper that skips one that is
    // not running.
    lmStopIfRunning(other_.get());
    LMActionInterval::stop();
}

void LMActionEase::update(lmTime time)
{
    other_->update(easedTime(time));
}

float LMActionEase::easedTime(float time)
{
    // The identity curve: a plain ease passes time through unchanged.
    return time;
}

// --- Rate curves ------------------------------------------------------------------------------

LMRef<LMEaseRateAction> LMEaseRateAction::actionWithAction(LMActionInterval* action, float rate)
{
    return lmInit(new LMEaseRateAction, [&](LMEaseRateAction& ease) { return ease.initWithAction(action, rate); });
}

bool LMEaseRateAction::initWithAction(LMActionInterval* action, float rate)
{
    if (!LMActionEase::initWithAction(action))
        return false;
    rate_ = rate;
    return true;
}

LMRef<LMFiniteTimeAction> LMEaseRateAction::reverse() const
{
    LMRef<LMActionEase> reversed = makeAround(reversedOther().get());
    // The reversed curve uses the reciprocal rate: rate 3 becomes 1/3.
    static_cast<LMEaseRateAction*>(reversed.get())->setRate(1 / rate_);
    return reversed;
}

LMRef<LMActionEase> LMEaseRateAction::makeAround(LMActionInterval* inner) const
{
    return actionWithAction(inner, rate_);
}

float LMEaseIn::easedTime(float time)
{
    // time^rate: rate 2 at time 0.5 gives 0.25, a slow start.
    return std::pow(time, rate_);
}

float LMEaseOut::easedTime(float time)
{
    // Uses the reciprocal exponent: rate 2 at time 0.5 gives about 0.707, a fast start.
    return std::pow(time, 1 / rate_);
}

LMRef<LMFiniteTimeAction> LMEaseInOut::reverse() const
{
    // The rate is kept as it is, unlike the base rate reverse.
    return makeAround(reversedOther().get());
}

float LMEaseInOut::easedTime(float time)
{
    float u = time * 2;
    // The first half runs the in curve on doubled time, scaled to reach 0.5 at the midpoint.
    if (u < 1)
        return 0.5f * std::pow(u, rate_);
    // A non-integer rate uses the positive base 2 − u, since pow of the negative base u − 2 would
    // give NaN.
    if (rate_ != std::trunc(rate_))
        return 1 - 0.5f * std::pow(2 - u, rate_);
    // fmod rather than an integer cast: a rate beyond the integer range has no cast.
    float sign = std::fmod(rate_, 2.0f) != 0 ? 1.0f : -1.0f;
    return 0.5f * sign * (std::pow(u - 2, rate_) + sign * 2);
}

// --- Exponential and sine curves --------------------------------------------------------------

LMRef<LMFiniteTimeAction> LMEaseExponentialIn::reverse() const
{
    return LMEaseExponentialOut::actionWithAction(reversedOther().get());
}

float LMEaseExponentialIn::easedTime(float time)
{
    // Time 0 returns exactly 0, and time 1 gives 2^0 − 0.001 = 0.999.
    return time == 0 ? 0 : powerOfTwo(10 * (time - 1)) - 0.001f;
}

LMRef<LMFiniteTimeAction> LMEaseExponentialOut::reverse() const
{
    return LMEaseExponentialIn::actionWithAction(reversedOther().get());
}

float LMEaseExponentialOut::easedTime(float time)
{
    // Time 1 is answered as exactly 1 before the curve would give 1 − 2^−10.
    return time == 1 ? 1 : 1 - powerOfTwo(-10 * time);
}

float LMEaseExponentialInOut::easedTime(float time)
{
    float u = time * 2;
    // At the midpoint both halves give 0.5: u 1 gives 0.5 × 2^0 and 0.5 × (2 − 2^0).
    if (u < 1)
        return 0.5f * powerOfTwo(10 * (u - 1));
    return 0.5f * (2 - powerOfTwo(-10 * (u - 1)));
}

LMRef<LMFiniteTimeAction> LMEaseSineIn::reverse() const
{
    return LMEaseSineOut::actionWithAction(reversedOther().get());
}

float LMEaseSineIn::easedTime(float time)
{
    return 1 - std::cos(time * kHalfPi);
}

LMRef<LMFiniteTimeAction> LMEaseSineOut::reverse() const
{
    return LMEaseSineIn::actionWithAction(reversedOther().get());
}

float LMEaseSineOut::easedTime(float time)
{
    return std::sin(time * kHalfPi);
}

float LMEaseSineInOut::easedTime(float time)
{
    // Time 0.5 gives −0.5 × (0 − 1) = 0.5.
    return -0.5f * (std::cos(kPi * time) - 1);
}

// --- Elastic curves ---------------------------------------------------------------------------

LMRef<LMEaseElastic> LMEaseElastic::actionWithAction(LMActionInterval* action)
{
    return actionWithAction(action, kDefaultPeriod);
}

LMRef<LMEaseElastic> LMEaseElastic::actionWithAction(LMActionInterval* action, float period)
{
    return lmInit(new LMEaseElastic, [&](LMEaseElastic& ease) { return ease.initWithAction(action, period); });
}

bool LMEaseElastic::initWithAction(LMActionInterval* action)
{
    return initWithAction(action, kDefaultPeriod);
}

bool LMEaseElastic::initWithAction(LMActionInterval* action, float period)
{
    if (!LMActionEase::initWithAction(action))
        return false;
    period_ = period;
    return true;
}

LMRef<LMFiniteTimeAction> LMEaseElastic::reverse() const
{
    LMAssert(false, "Override me");
    return nullptr;
}

LMRef<LMActionEase> LMEaseElastic::makeAround(LMActionInterval* inner) const
{
    return actionWithAction(inner, period_);
}

float LMEaseElastic::oscillation(float u, float fallback)
{
    // A period that makes 2π/period infinite or NaN, such as 0, is replaced for good by the
    // fallback before it is used.
    if (!std::isfinite(kTwoPi / period_))
        period_ = fallback;
    // A quarter-period phase shift: with period 0.3, the sine is zero where u equals 0.075.
    float s = period_ / 4;
    return std::sin((u - s) * kTwoPi / period_);
}

LMRef<LMFiniteTimeAction> LMEaseElasticIn::reverse() const
{
    return LMEaseElasticOut::actionWithAction(reversedOther().get(), period_);
}

float LMEaseElasticIn::easedTime(float time)
{
    // The ends are returned exactly, so the action starts and finishes on its true values.
    if (time == 0 || time == 1)
        return time;
    float u = time - 1;
    // u runs from −1 to 0, so the 2^(10u) envelope grows from about 0.001 to 1 as the oscillation
    // nears the end.
    return -powerOfTwo(10 * u) * oscillation(u, kDefaultPeriod);
}

LMRef<LMFiniteTimeAction> LMEaseElasticOut::reverse() const
{
    return LMEaseElasticIn::actionWithAction(reversedOther().get(), period_);
}

float LMEaseElasticOut::easedTime(float time)
{
    if (time == 0 || time == 1)
        return time;
    return powerOfTwo(-10 * time) * oscillation(time, kDefaultPeriod) + 1;
}

LMRef<LMFiniteTimeAction> LMEaseElasticInOut::reverse() const
{
    return makeAround(reversedOther().get());
}

float LMEaseElasticInOut::easedTime(float time)
{
    if (time == 0 || time == 1)
        return time;
    // u runs from −1 to 1. The first half uses the rising envelope and the second the falling one,
    // both with the longer in-out period.
    float u = time * 2 - 1;
    if (u < 0)
        return -0.5f * powerOfTwo(10 * u) * oscillation(u, kInOutPeriod);
    return powerOfTwo(-10 * u) * oscillation(u, kInOutPeriod) * 0.5f + 1;
}

// --- Bounce curves ----------------------------------------------------------------------------

LMRef<LMEaseBounce> LMEaseBounce::actionWithAction(LMActionInterval* action)
{
    return lmInit(new LMEaseBounce, [&](LMEaseBounce& ease) { return ease.initWithAction(action); });
}

LMRef<LMActionEase> LMEaseBounce::makeAround(LMActionInterval* inner) const
{
    return actionWithAction(inner);
}

float LMEaseBounce::bounceTime(float time) const
{
    // Four parabolas of the same curvature, split at 1, 2 and 2.5 of 2.75. At time 1 the last one
    // gives 7.5625 × (0.125/2.75)² + 0.984375 = 1.
    if (time < 1 / 2.75)
        return 7.5625f * time * time;
    if (time < 2 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

LMRef<LMFiniteTimeAction> LMEaseBounceIn::reverse() const
{
    return LMEaseBounceOut::actionWithAction(reversedOther().get());
}

float LMEaseBounceIn::easedTime(float time)
{
    // Mirrors the bounce in time and value, so the bounces come at the start.
    return 1 - bounceTime(1 - time);
}

LMRef<LMFiniteTimeAction> LMEaseBounceOut::reverse() const
{
    return LMEaseBounceIn::actionWithAction(reversedOther().get());
}

float LMEaseBounceOut::easedTime(float time)
{
    return bounceTime(time);
}

float LMEaseBounceInOut::easedTime(float time)
{
    // Each half plays the bounce at double speed and half height, meeting at 0.5 at time 0.5.
    if (time < 0.5f)
        return (1 - bounceTime(1 - time * 2)) * 0.5f;
    return bounceTime(time * 2 - 1) * 0.5f + 0.5f;
}

// --- Back curves ------------------------------------------------------------------------------

LMRef<LMFiniteTimeAction> LMEaseBackIn::reverse() const
{
    return LMEaseBackOut::actionWithAction(reversedOther().get());
}

float LMEaseBackIn::easedTime(float time)
{
    // Goes slightly below 0 early on, with its lowest point near time 0.42, and ends at 1 ×
    // (2.70158 − 1.70158) = 1.
    return time * time * ((kBackOvershoot + 1) * time - kBackOvershoot);
}

LMRef<LMFiniteTimeAction> LMEaseBackOut::reverse() const
{
    return LMEaseBackIn::actionWithAction(reversedOther().get());
}

float LMEaseBackOut::easedTime(float time)
{
    float u = time - 1;
    // At time 0, u is −1, giving 1 × (−2.70158 + 1.70158) + 1 = 0. The value goes above 1 before
    // it settles.
    return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}

float LMEaseBackInOut::easedTime(float time)
{
    float u = time * 2;
    // The in-out form uses the overshoot times 1.525, and each half is halved so the two meet at
    // 0.5 at u 1.
    if (u < 1)
        return u * u * ((kBackInOutOvershoot + 1) * u - kBackInOutOvershoot) / 2;
    float v = u - 2;
    return v * v * ((kBackInOutOvershoot + 1) * v + kBackInOutOvershoot) / 2 + 1;
}
