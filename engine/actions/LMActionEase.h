#pragma once
// Eases: wrappers that change the pace of a timed action. An ease runs for its inner action's
// duration, follows the usual step rule and hands the inner action a remapped time f(t); the
// inner action is only updated, never stepped. All curves are single precision.

#include "actions/LMActionInterval.h"

#include <tuple>

// The identity curve, and what every ease shares.
class LMActionEase : public LMActionInterval {
public:
    static LMRef<LMActionEase> actionWithAction(LMActionInterval* action);
    virtual bool initWithAction(LMActionInterval* action);

    LMActionInterval* other() const { return other_.get(); }

    // Same class and parameters around a copy of the inner action.
    LMRef<LMAction> copy() const override;
    // Same class and parameters around the inner action's reverse (subclasses differ).
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    void update(lmTime time) override;

protected:
    LMActionEase() = default;
    using LMActionInterval::initWithDuration;

    // The time handed to the inner action.
    virtual float easedTime(float time);
    // A new, unstarted ease of the receiver's class and parameters around `inner`.
    virtual LMRef<LMActionEase> makeAround(LMActionInterval* inner) const;
    LMRef<LMActionInterval> reversedOther() const { return lmReverseInterval(other_.get()); }
    // The construction arguments after the inner action (see LMEaseOf).
    std::tuple<> parameters() const { return {}; }

    LMRef<LMActionInterval> other_;
};

// Gives a concrete ease its factory and its same-class copies: Base holds the parameters
// (none, a rate or a period), Self the curve.
template <class Self, class Base>
class LMEaseOf : public Base {
public:
    template <class... Parameters>
    static LMRef<Self> actionWithAction(LMActionInterval* action, Parameters... parameters)
    {
        return lmInit(new Self, [&](Self& ease) { return ease.initWithAction(action, parameters...); });
    }

protected:
    LMRef<LMActionEase> makeAround(LMActionInterval* inner) const override
    {
        auto around = [&](auto... parameters) { return LMRef<LMActionEase>(actionWithAction(inner, parameters...)); };
        return std::apply(around, this->parameters());
    }
};

// The identity curve with a rate that the power curves use.
class LMEaseRateAction : public LMActionEase {
public:
    static LMRef<LMEaseRateAction> actionWithAction(LMActionInterval* action, float rate);
    virtual bool initWithAction(LMActionInterval* action, float rate);

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

    // Same class around the inner reverse, with the rate 1 / rate.
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMEaseRateAction() = default;
    using LMActionEase::initWithAction;
    LMRef<LMActionEase> makeAround(LMActionInterval* inner) const override;
    std::tuple<float> parameters() const { return {rate_}; }

    float rate_ = 1;
};

// t^rate.
class LMEaseIn final : public LMEaseOf<LMEaseIn, LMEaseRateAction> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseIn() = default;
};

// t^(1/rate).
class LMEaseOut final : public LMEaseOf<LMEaseOut, LMEaseRateAction> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseOut() = default;
};

// The in-curve for the first half and its mirror image for the second. Rates that are not
// whole numbers are mirrored the same way rather than raising a negative base to them.
class LMEaseInOut final : public LMEaseOf<LMEaseInOut, LMEaseRateAction> {
public:
    // Keeps the rate.
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseInOut() = default;
};

// 2^(10(t - 1)) - 0.001, exactly 0 at t = 0 (and 0.999 at t = 1).
class LMEaseExponentialIn final : public LMEaseOf<LMEaseExponentialIn, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseExponentialIn() = default;
};

// 1 - 2^(-10t), exactly 1 at t = 1.
class LMEaseExponentialOut final : public LMEaseOf<LMEaseExponentialOut, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseExponentialOut() = default;
};

class LMEaseExponentialInOut final : public LMEaseOf<LMEaseExponentialInOut, LMActionEase> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseExponentialInOut() = default;
};

class LMEaseSineIn final : public LMEaseOf<LMEaseSineIn, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseSineIn() = default;
};

class LMEaseSineOut final : public LMEaseOf<LMEaseSineOut, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseSineOut() = default;
};

class LMEaseSineInOut final : public LMEaseOf<LMEaseSineInOut, LMActionEase> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseSineInOut() = default;
};

// The identity curve with the period that the elastic curves use (0.3 unless given).
class LMEaseElastic : public LMActionEase {
public:
    static LMRef<LMEaseElastic> actionWithAction(LMActionInterval* action);
    static LMRef<LMEaseElastic> actionWithAction(LMActionInterval* action, float period);
    virtual bool initWithAction(LMActionInterval* action, float period);
    bool initWithAction(LMActionInterval* action) override;

    float period() const { return period_; }
    void setPeriod(float period) { period_ = period; }

    // The bare elastic has no reverse: fails the assertion "Override me".
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    LMEaseElastic() = default;
    LMRef<LMActionEase> makeAround(LMActionInterval* inner) const override;
    std::tuple<float> parameters() const { return {period_}; }
    // sin((u - period/4) x 2pi / period). A period that would divide to infinity (0) is
    // replaced by `fallback` and stored, so the curves stay finite.
    float oscillation(float u, float fallback);

    float period_ = 0.3f;
};

class LMEaseElasticIn final : public LMEaseOf<LMEaseElasticIn, LMEaseElastic> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseElasticIn() = default;
};

// Overshoots 1 before settling.
class LMEaseElasticOut final : public LMEaseOf<LMEaseElasticOut, LMEaseElastic> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseElasticOut() = default;
};

// A period of 0 becomes 0.45 at the first update between the ends.
class LMEaseElasticInOut final : public LMEaseOf<LMEaseElasticInOut, LMEaseElastic> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseElasticInOut() = default;
};

// The identity curve and the bounce curve the three bounce eases share.
class LMEaseBounce : public LMActionEase {
public:
    static LMRef<LMEaseBounce> actionWithAction(LMActionInterval* action);

    // Four parabolic arcs reaching 1 at t = 1; thresholds compared in double precision.
    float bounceTime(float time) const;

protected:
    LMEaseBounce() = default;
    LMRef<LMActionEase> makeAround(LMActionInterval* inner) const override;
};

class LMEaseBounceIn final : public LMEaseOf<LMEaseBounceIn, LMEaseBounce> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBounceIn() = default;
};

class LMEaseBounceOut final : public LMEaseOf<LMEaseBounceOut, LMEaseBounce> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBounceOut() = default;
};

class LMEaseBounceInOut final : public LMEaseOf<LMEaseBounceInOut, LMEaseBounce> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBounceInOut() = default;
};

// Backs off below 0 before moving (overshoot 1.70158).
class LMEaseBackIn final : public LMEaseOf<LMEaseBackIn, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBackIn() = default;
};

class LMEaseBackOut final : public LMEaseOf<LMEaseBackOut, LMActionEase> {
public:
    LMRef<LMFiniteTimeAction> reverse() const override;

protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBackOut() = default;
};

class LMEaseBackInOut final : public LMEaseOf<LMEaseBackInOut, LMActionEase> {
protected:
    float easedTime(float time) override;

private:
    friend LMEaseOf;
    LMEaseBackInOut() = default;
};
