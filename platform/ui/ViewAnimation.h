#pragma once
// Animations of view properties with the platform's semantics: a change inside an animation sets
// the model value at once, and the presented value moves from the old value to the new one over
// the duration, read from the main run loop's clock (so tests step it with a manual clock).

#include "AffineTransform.h"
#include "Geometry.h"
#include "LMObject.h"
#include "foundation/RunLoop.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The platform's curve numbering.
enum class ViewAnimationCurve : int32_t { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// The platform's option bits of block-style animations.
using ViewAnimationOptions = uint64_t;
inline constexpr ViewAnimationOptions kViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr ViewAnimationOptions kViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr ViewAnimationOptions kViewAnimationOptionRepeat = 1 << 3;
inline constexpr ViewAnimationOptions kViewAnimationOptionAutoreverse = 1 << 4;
inline constexpr ViewAnimationOptions kViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr ViewAnimationOptions kViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr ViewAnimationOptions kViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr ViewAnimationOptions kViewAnimationOptionCurveLinear = 3 << 16;

// The platform's view transitions (shown by a renderer; recorded here).
enum class ViewAnimationTransition : int32_t { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

// Called once when every change of an animation has ended; `finished` is false when one of them
// was removed before its end.
using ViewAnimationCompletion = std::function<void(bool finished)>;

// Progress along the curve (0 to 1) at the fraction `t` (0 to 1) of the duration: the cubic
// timing curves ease-in-out (0.42, 0, 0.58, 1), ease-in (0.42, 0, 1, 1), ease-out (0, 0, 0.58, 1)
// and the straight line.
double viewAnimationCurveProgress(ViewAnimationCurve curve, double t);

// What a view property animates between: up to six numbers (a point, a rectangle, a transform or
// an alpha), interpolated one by one.
struct AnimatedValue {
    std::array<double, 6> v{};

    static AnimatedValue of(const Point& p) { return {{p.x, p.y}}; }
    static AnimatedValue of(const Rect& r) { return {{r.origin.x, r.origin.y, r.size.width, r.size.height}}; }
    static AnimatedValue of(const AffineTransform& t) { return {{t.a, t.b, t.c, t.d, t.tx, t.ty}}; }
    static AnimatedValue of(double alpha) { return {{alpha}}; }
    Point point() const { return {v[0], v[1]}; }
    Rect rect() const { return {{v[0], v[1]}, {v[2], v[3]}}; }
    AffineTransform transform() const { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }
    double scalar() const { return v[0]; }
};

enum class AnimatedProperty { Center, Bounds, Transform, Alpha };
inline constexpr size_t kAnimatedPropertyCount = 4;

// One animation's shared part: its timing and what to call when it ends. Views hold it while
// their changes run; a one-shot timer of the main run loop holds it until its end.
class ViewAnimationGroup : public LMObject {
public:
    struct Timing {
        double begin = 0;  // run-loop time the first run starts (after the delay)
        double duration = 0;
        ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
        double repeatCount = 1;  // runs; +infinity repeats until removed
        bool autoreverses = false;
        bool allowUserInteraction = false;
    };
    struct Ending {
        std::string name;
        std::function<void(const std::string& name, bool finished)> didStop;
        ViewAnimationCompletion completion;
    };

    static LMRef<ViewAnimationGroup> group(const Timing& timing, Ending ending);

    const Timing& timing() const { return timing_; }
    // Run-loop time of the end (+infinity for endless repeats).
    double endTime() const;
    bool isRunning(double now) const { return !done_ && now < endTime(); }
    // 0 to 1 along the curve at `now`; before the start 0.
    double progress(double now) const;

    // Changes that joined the group; the completion waits for the group's end, or runs early
    // (not finished) once every change was removed.
    void memberAdded() { ++members_; }
    void memberRemoved(bool beforeEnd);
    // Starts waiting for the end on the main run loop (at once for an empty group).
    void schedule();

private:
    ViewAnimationGroup(const Timing& timing, Ending ending) : timing_(timing), ending_(std::move(ending)) {}
    void finish(bool finished);
    void finishSoon(bool finished);

    Timing timing_;
    Ending ending_;
    int members_ = 0;
    bool removedEarly_ = false;
    bool done_ = false;
};


// How one property of one view is animated, while its group runs.
struct PropertyAnimation {
    AnimatedValue from;
    AnimatedValue to;       // used when `explicitTo`; otherwise the model value is the end
    bool explicitTo = false;
};

// The running animations of one view, one slot per property (no allocation per change).
class ViewAnimationState {
public:
    bool isAnimating() const;
    bool isAnimating(AnimatedProperty property) const;
    // True while a running animation did not allow touches on the view.
    bool blocksUserInteraction() const;
    // The value shown now: the model value when the property does not animate.
    AnimatedValue presented(AnimatedProperty property, const AnimatedValue& model) const;

    // Starts an animation from `from` to the model value, replacing one that runs.
    void start(AnimatedProperty property, const AnimatedValue& from, ViewAnimationGroup& group);
    // An animation that shows `from` to `to` without touching the model value.
    void startExplicit(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to,
                       ViewAnimationGroup& group);
    // Ends the property's animation before its end (its group then reports "not finished").
    void cancel(AnimatedProperty property);
    void cancelAll();

    ViewAnimationTransition transition() const;
    void startTransition(ViewAnimationTransition transition, ViewAnimationGroup& group);

private:
    // Apart from the values, in one cache line: every frame asks every view whether it animates.
    std::array<LMRef<ViewAnimationGroup>, kAnimatedPropertyCount> groups_;  // null: not animating
    std::array<PropertyAnimation, kAnimatedPropertyCount> slots_;
    ViewAnimationTransition transition_ = ViewAnimationTransition::None;
    LMRef<ViewAnimationGroup> transitionGroup_;
};

// An animation of one property that leaves the model value alone: the shake of a layer's
// position. Runs `repeatCount` times (reversing every other run when `autoreverses`).
struct BasicAnimation {
    AnimatedProperty property = AnimatedProperty::Center;
    AnimatedValue from;
    AnimatedValue to;
    double duration = 0.25;
    double repeatCount = 1;
    bool autoreverses = false;
};
