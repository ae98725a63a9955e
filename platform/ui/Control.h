#pragma once
// A view that turns touches into events (touch down, drags, touch up inside, value changed...)
// and calls the actions registered for them. Base of buttons, sliders, switches, page controls
// and text fields.

#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The platform's event bits.
using ControlEvents = uint64_t;
inline constexpr ControlEvents kControlEventTouchDown = 1 << 0;
inline constexpr ControlEvents kControlEventTouchDownRepeat = 1 << 1;
inline constexpr ControlEvents kControlEventTouchDragInside = 1 << 2;
inline constexpr ControlEvents kControlEventTouchDragOutside = 1 << 3;
inline constexpr ControlEvents kControlEventTouchDragEnter = 1 << 4;
inline constexpr ControlEvents kControlEventTouchDragExit = 1 << 5;
inline constexpr ControlEvents kControlEventTouchUpInside = 1 << 6;
inline constexpr ControlEvents kControlEventTouchUpOutside = 1 << 7;
inline constexpr ControlEvents kControlEventTouchCancel = 1 << 8;
inline constexpr ControlEvents kControlEventValueChanged = 1 << 12;
inline constexpr ControlEvents kControlEventEditingDidBegin = 1 << 16;
inline constexpr ControlEvents kControlEventEditingChanged = 1 << 17;
inline constexpr ControlEvents kControlEventEditingDidEnd = 1 << 18;
inline constexpr ControlEvents kControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr ControlEvents kControlEventAllTouchEvents = 0xFFF;
inline constexpr ControlEvents kControlEventAllEvents = 0xFFFFFFFF;

// The platform's state bits (what per-state images and titles are keyed by).
using ControlState = uint64_t;
inline constexpr ControlState kControlStateNormal = 0;
inline constexpr ControlState kControlStateHighlighted = 1 << 0;
inline constexpr ControlState kControlStateDisabled = 1 << 1;
inline constexpr ControlState kControlStateSelected = 1 << 2;

class Control : public View {
public:
    using Action = std::function<void(Control* sender)>;
    // Identifies a registered action, to remove it again.
    using ActionId = uint64_t;

    // Actions run in the order they were added. One removed by a running action is not called
    // any more; one added by a running action waits for the next event.
    ActionId addAction(Action action, ControlEvents events);
    void removeAction(ActionId id);
    void removeAllActions();
    // The events some action listens to.
    ControlEvents allControlEvents() const;
    // Runs the actions of any of `events`, once each.
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Touch tracking: a disabled control swallows its touches and sends nothing.
    void touchesBegan(const ViewTouchSet& touches) override;
    void touchesMoved(const ViewTouchSet& touches) override;
    void touchesEnded(const ViewTouchSet& touches) override;
    void touchesCancelled(const ViewTouchSet& touches) override;

    // How far outside its bounds a finger still counts as inside, as on the phone.
    static constexpr double kTouchInsideMargin = 70;

protected:
    Control() = default;
    // Hooks for subclasses, in the control's coordinates. Answering false from `beginTracking`
    // (or `continueTracking`) stops following the finger; the touch events still go out.
    virtual bool beginTracking(const Point& /*location*/) { return true; }
    virtual bool continueTracking(const Point& /*location*/) { return true; }
    virtual void endTracking(const Point& /*location*/, bool /*inside*/) {}
    virtual void cancelTracking() {}
    // Called when the enabled, selected or highlighted state changed.
    virtual void stateDidChange() {}

private:
    struct Target {
        ActionId id;
        ControlEvents events;  // 0 once removed while actions were being sent
        std::shared_ptr<Action> action;
    };

    bool isInsideForTracking(const Point& location) const;
    void dropRemovedActions();

    std::vector<Target> targets_;
    ActionId nextActionId_ = 1;
    int sending_ = 0;  // nesting of sendActionsForControlEvents; removals wait until it is 0
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;     // following a finger
    bool touchDown_ = false;    // a finger is down on the control
    bool touchInside_ = false;
    uint64_t trackedTouch_ = 0;
};
