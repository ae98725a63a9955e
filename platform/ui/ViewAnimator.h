#pragma once
// The open animations of the main thread (begin/commit and block style share them) and the
// groups they commit. Views call in here when an animatable property changes.

#include "ViewAnimation.h"
#include "foundation/RunLoop.h"

#include <string>
#include <vector>

class View;

class ViewAnimator {
public:
    struct Transaction {
        std::string name;
        double duration = kDefaultDuration;
        double delay = 0;
        ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
        bool repeats = false;
        bool autoreverses = false;
        bool allowUserInteraction = false;
        ViewAnimationTransition transition = ViewAnimationTransition::None;
        LMRef<View> transitionView;
        std::function<void(const std::string& name, bool finished)> didStop;
        ViewAnimationCompletion completion;
        struct Change {
            LMRef<View> view;
            AnimatedProperty property;
            AnimatedValue from;
        };
        std::vector<Change> changes;
    };

    static void begin(Transaction transaction);
    // The innermost open transaction, or null.
    static Transaction* current();
    static void commit();

    // Called by a view before it changes an animatable property: inside an open transaction the
    // presented value is kept as the start of an animation; outside, a running animation of the
    // property stops.
    static void willChange(View& view, AnimatedProperty property);

    static void setEnabled(bool enabled);
    static bool isEnabled();

    static double now() { return RunLoop::main().now(); }

    // The platform's duration of begin/commit animations that set none.
    static constexpr double kDefaultDuration = 0.2;
};
