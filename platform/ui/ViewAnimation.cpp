#include "ViewAnimation.h"

#include "ViewAnimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct CubicCurve {
    double x1, y1, x2, y2;
};

// One coordinate of a cubic Bézier from (0, 0) to (1, 1) with control values p1 and p2.
double bezier(double s, double p1, double p2)
{
    const double inverse = 1 - s;
    return 3 * inverse * inverse * s * p1 + 3 * inverse * s * s * p2 + s * s * s;
}

// y at the given x: x grows with s on these curves, so bisection finds s.
double solveCurve(const CubicCurve& curve, double x)
{
    double low = 0, high = 1;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (bezier(middle, curve.x1, curve.x2) < x ? low : high) = middle;
    }
    return bezier((low + high) / 2, curve.y1, curve.y2);
}

} // namespace

double viewAnimationCurveProgress(ViewAnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case ViewAnimationCurve::EaseInOut: return solveCurve({0.42, 0, 0.58, 1}, t);
    case ViewAnimationCurve::EaseIn: return solveCurve({0.42, 0, 1, 1}, t);
    case ViewAnimationCurve::EaseOut: return solveCurve({0, 0, 0.58, 1}, t);
    case ViewAnimationCurve::Linear: break;
    }
    return t;
}

// --- ViewAnimationGroup ----------------------------------------------------------------------------

LMRef<ViewAnimationGroup> ViewAnimationGroup::group(const Timing& timing, Ending ending)
{
    return LMRef<ViewAnimationGroup>::adopt(new ViewAnimationGroup(timing, std::move(ending)));
}

double ViewAnimationGroup::endTime() const
{
    if (std::isinf(timing_.repeatCount))
        return std::numeric_limits<double>::infinity();
    const double runs = timing_.repeatCount * (timing_.autoreverses ? 2 : 1);
    return timing_.begin + timing_.duration * runs;
}

double ViewAnimationGroup::progress(double now) const
{
    const double elapsed = now - timing_.begin;
    if (elapsed <= 0 || timing_.duration <= 0)
        return elapsed > 0 ? 1 : 0;
    const double runs = elapsed / timing_.duration;
    const double run = std::floor(runs);
    double fraction = runs - run;
    if (timing_.autoreverses && static_cast<int64_t>(run) % 2 == 1)
        fraction = 1 - fraction;
    return viewAnimationCurveProgress(timing_.curve, fraction);
}

void ViewAnimationGroup::memberRemoved(bool beforeEnd)
{
    if (done_)
        return;
    --members_;
    removedEarly_ = removedEarly_ || beforeEnd;
    if (members_ <= 0 && removedEarly_)
        finishSoon(false);
}

void ViewAnimationGroup::schedule()
{
    const double end = endTime();
    if (members_ == 0 || std::isinf(end)) {
        if (members_ == 0)
            finishSoon(true);
        return;
    }
    // The timer holds the group until the end (the group does not hold the timer, so a run loop
    // thrown away with the timer lets go of both); a group that ended early ignores it.
    LMRef<ViewAnimationGroup> self(this);
    RunLoop::main()->scheduleTimer(end - ViewAnimator::now(), false, [self](Timer&) { self->finish(!self->removedEarly_); });
}

void ViewAnimationGroup::finishSoon(bool finished)
{
    LMRef<ViewAnimationGroup> self(this);
    RunLoop::main()->post([self, finished] { self->finish(finished); });
}

void ViewAnimationGroup::finish(bool finished)
{
    if (done_)
        return;
    done_ = true;
    Ending ending = std::move(ending_);
    if (ending.didStop)
        ending.didStop(ending.name, finished);
    if (ending.completion)
        ending.completion(finished);
}

// --- ViewAnimationState --------------------------------------------------------------------------

bool ViewAnimationState::isAnimating() const
{
    return std::any_of(groups_.begin(), groups_.end(), [](const LMRef<ViewAnimationGroup>& group) {
        return group && group->isRunning(ViewAnimator::now());
    });
}

bool ViewAnimationState::isAnimating(AnimatedProperty property) const
{
    const LMRef<ViewAnimationGroup>& group = groups_[static_cast<size_t>(property)];
    return group && group->isRunning(ViewAnimator::now());
}

bool ViewAnimationState::blocksUserInteraction() const
{
    return std::any_of(groups_.begin(), groups_.end(), [](const LMRef<ViewAnimationGroup>& group) {
        return group && group->isRunning(ViewAnimator::now()) && !group->timing().allowUserInteraction;
    });
}

AnimatedValue ViewAnimationState::presented(AnimatedProperty property, const AnimatedValue& model) const
{
    const LMRef<ViewAnimationGroup>& group = groups_[static_cast<size_t>(property)];
    // The clock is read only for an animated property: the renderer asks for every view's
    // every property on every frame.
    if (!group)
        return model;
    const double now = ViewAnimator::now();
    if (!group->isRunning(now))
        return model;
    const PropertyAnimation& slot = slots_[static_cast<size_t>(property)];
    const AnimatedValue& to = slot.explicitTo ? slot.to : model;
    const double progress = group->progress(now);
    AnimatedValue shown;
    for (size_t i = 0; i < shown.v.size(); ++i)
        shown.v[i] = slot.from.v[i] + (to.v[i] - slot.from.v[i]) * progress;
    return shown;
}

void ViewAnimationState::start(AnimatedProperty property, const AnimatedValue& from, ViewAnimationGroup& group)
{
    startExplicit(property, from, {}, group);
    slots_[static_cast<size_t>(property)].explicitTo = false;
}

void ViewAnimationState::startExplicit(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to,
                                       ViewAnimationGroup& group)
{
    const auto index = static_cast<size_t>(property);
    // A replaced animation is not cut short: it counts as having run, as the platform's additive
    // animations do.
    if (groups_[index])
        groups_[index]->memberRemoved(false);
    group.memberAdded();
    groups_[index] = LMRef<ViewAnimationGroup>(&group);
    slots_[index] = {from, to, true};
}

void ViewAnimationState::cancel(AnimatedProperty property)
{
    LMRef<ViewAnimationGroup>& slot = groups_[static_cast<size_t>(property)];
    if (!slot)
        return;
    // Take the group out first: its completion may change this view again.
    LMRef<ViewAnimationGroup> group = std::move(slot);
    slot = nullptr;
    group->memberRemoved(group->isRunning(ViewAnimator::now()));
}

void ViewAnimationState::cancelAll()
{
    for (size_t i = 0; i < kAnimatedPropertyCount; ++i)
        cancel(static_cast<AnimatedProperty>(i));
}

ViewAnimationTransition ViewAnimationState::transition() const
{
    if (!transitionGroup_ || !transitionGroup_->isRunning(ViewAnimator::now()))
        return ViewAnimationTransition::None;
    return transition_;
}

void ViewAnimationState::startTransition(ViewAnimationTransition transition, ViewAnimationGroup& group)
{
    transition_ = transition;
    transitionGroup_ = LMRef<ViewAnimationGroup>(&group);
    group.memberAdded();  // the transition keeps the group running to its end
}
