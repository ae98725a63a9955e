/*
 * Keeps a list of actions keyed by event bits and turns one tracked finger into touch events. Each
 * touch handler updates the down, inside and highlighted flags, calls the subclass's tracking
 * hook, then sends the matching events. During a send, a removal only zeroes the events of a
 * target, and the outermost send erases such targets when it returns, so the indices its loop
 * walks stay valid.
 */
#include "Control.h"

#include <algorithm>

Control::ActionId Control::addAction(Action action, ControlEvents events)
{
    // Ids start at 1 and only grow, so adding the same action twice gives two ids.
    const ActionId id = nextActionId_++;
    targets_.push_back({id, events, std::make_shared<Action>(std::move(action))});
    return id;
}

void Control::removeAction(ActionId id)
{
    for (Target& target : targets_) {
        if (target.id == id)
            target.events = 0;
    }
    dropRemovedActions();
}

void Control::removeAllActions()
{
    for (Target& target : targets_)
        target.events = 0;
    dropRemovedActions();
}

void Control::dropRemovedActions()
{
    // Erasing during a send would shift the indices being walked. Zeroed entries match no event
    // until they are erased.
    if (sending_ == 0)
        std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

ControlEvents Control::allControlEvents() const
{
    ControlEvents events = 0;
    for (const auto& target : targets_)
        events |= target.events;
    return events;
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // The reference keeps the control alive even if an action drops the last other reference to
    // it.
    LMRef<Control> keep(this);
    ++sending_;
    // Actions added meanwhile wait for the next event; the list may grow, so each call holds
    // its own reference to the action.
    const size_t count = targets_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!(targets_[i].events & events))
            continue;
        std::shared_ptr<Action> action = targets_[i].action;
        (*action)(this);
    }
    --sending_;
    // A nested send leaves removed targets in place; only the outermost send erases them.
    dropRemovedActions();
}

void Control::setEnabled(bool enabled)
{
    // An unchanged value returns early, so stateDidChange runs only on a real change.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const
{
    // The bits combine: highlighted and selected gives 1 | 4 = 5, and an enabled control at rest
    // gives 0.
    return (highlighted_ ? kControlStateHighlighted : 0) | (enabled_ ? 0 : kControlStateDisabled) |
           (selected_ ? kControlStateSelected : 0);
}

bool Control::isInsideForTracking(const Point& location) const
{
    const Rect& b = bounds();
    // The bounds grow by the margin on each side. A 100 by 40 control accepts x from -70 to 170
    // and y from -70 to 110.
    const Rect grown{{b.origin.x - kTouchInsideMargin, b.origin.y - kTouchInsideMargin},
                     {b.size.width + 2 * kTouchInsideMargin, b.size.height + 2 * kTouchInsideMargin}};
    return RectContainsPoint(grown, location);
}

void Control::touchesBegan(const ViewTouchSet& touches)
{
    // Only the first touch of the set is followed, and only when no finger is already down.
    if (!enabled_ || touchDown_ || touches.empty())
        return;
    const ViewTouch& touch = *touches.front();
    const Point location = touch.locationInView(this);
    touchDown_ = true;
    trackedTouch_ = touch.id;
    touchInside_ = true;
    tracking_ = beginTracking(location);
    setHighlighted(true);
    // A tap count above 1 adds the repeat bit to touch down.
    sendActionsForControlEvents(touch.tapCount > 1 ? kControlEventTouchDown | kControlEventTouchDownRepeat
                                                   : kControlEventTouchDown);
}

void Control::touchesMoved(const ViewTouchSet& touches)
{
    for (const ViewTouch* touch : touches) {
        if (!touchDown_ || touch->id != trackedTouch_)
            continue;
        const Point location = touch->locationInView(this);
        const bool inside = isInsideForTracking(location);
        const bool wasInside = touchInside_;
        touchInside_ = inside;
        setHighlighted(inside);
        // Once a hook answers false, tracking stays off for the rest of this touch.
        if (tracking_)
            tracking_ = continueTracking(location);
        ControlEvents events = inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside;
        // Crossing the grown edge adds enter or exit to the drag bit in the same send.
        if (inside != wasInside)
            events |= inside ? kControlEventTouchDragEnter : kControlEventTouchDragExit;
        sendActionsForControlEvents(events);
    }
}

void Control::touchesEnded(const ViewTouchSet& touches)
{
    for (const ViewTouch* touch : touches) {
        if (!touchDown_ || touch->id != trackedTouch_)
            continue;
        const Point location = touch->locationInView(this);
        const bool inside = isInsideForTracking(location);
        // The flags are cleared before the actions run, so an action sees the control neither
        // tracking nor highlighted.
        touchDown_ = false;
        touchInside_ = inside;
        if (tracking_)
            endTracking(location, inside);
        tracking_ = false;
        setHighlighted(false);
        sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
    }
}

void Control::touchesCancelled(const ViewTouchSet& touches)
{
    for (const ViewTouch* touch : touches) {
        if (!touchDown_ || touch->id != trackedTouch_)
            continue;
        touchDown_ = false;
        if (tracking_)
            cancelTracking();
        tracking_ = false;
        setHighlighted(false);
        sendActionsForControlEvents(kControlEventTouchCancel);
    }
}
