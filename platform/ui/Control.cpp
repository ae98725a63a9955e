#include "Control.h"

#include <algorithm>

Control::ActionId Control::addAction(Action action, ControlEvents events)
{
    const ActionId id = nextActionId_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(ActionId id)
{
    std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void Control::removeAllActions()
{
    targets_.clear();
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
    LMRef<Control> keep(this);
    std::vector<Action> matching;
    for (const auto& target : targets_) {
        if (target.events & events)
            matching.push_back(target.action);
    }
    for (const auto& action : matching)
        action(this);
}

void Control::setEnabled(bool enabled)
{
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
    return (highlighted_ ? kControlStateHighlighted : 0) | (enabled_ ? 0 : kControlStateDisabled) |
           (selected_ ? kControlStateSelected : 0);
}

bool Control::isInsideForTracking(const Point& location) const
{
    const Rect& b = bounds();
    const Rect grown{{b.origin.x - kTouchInsideMargin, b.origin.y - kTouchInsideMargin},
                     {b.size.width + 2 * kTouchInsideMargin, b.size.height + 2 * kTouchInsideMargin}};
    return RectContainsPoint(grown, location);
}

void Control::touchesBegan(const ViewTouchSet& touches)
{
    if (!enabled_ || touchDown_ || touches.empty())
        return;
    const ViewTouch& touch = *touches.front();
    const Point location = touch.locationInView(this);
    touchDown_ = true;
    trackedTouch_ = touch.id;
    touchInside_ = true;
    tracking_ = beginTracking(location);
    setHighlighted(true);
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
        if (tracking_)
            tracking_ = continueTracking(location);
        ControlEvents events = inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside;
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
