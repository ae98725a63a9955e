/*
 * Tracks the key window, puts the root controller's view into the window once it is visible, and
 * turns pointer events into touches. Each sendPointerEvent counts its nesting and routes the
 * event. A Began event is hit-tested once into an ActiveTouch record kept in touches_. Later
 * phases update that record, drop it on Ended or Cancelled, show it to the ancestor observers and
 * deliver it to the view it landed on unless an observer took it over. cancelTouches, registered
 * with the presentation registry, waits for the outermost delivery to return and then sends a
 * Cancelled event for each finger still down.
 */
#include "Window.h"

#include "PresentationRegistry.h"
#include "ViewController.h"

#include <algorithm>
#include <utility>

namespace {

Window* gKeyWindow = nullptr;

} // namespace

LMRef<Window> Window::windowWithFrame(const Rect& frame)
{
    return lmInit(new Window, [&](Window& w) { return w.initWithFrame(frame); });
}

bool Window::initWithFrame(const Rect& frame)
{
    // Hidden from the start, so the first makeKeyAndVisible passes its isHidden check and adds the
    // root view.
    setHidden(true);
    if (!View::initWithFrame(frame))
        return false;
    // The id is kept so the destructor can unregister this raw-pointer callback.
    touchTracker_ = PresentationRegistry::shared().addTouchTracker([this] { cancelTouches(); });
    return true;
}

Window::~Window()
{
    // A zero id counts as never registered, as when View::initWithFrame failed.
    if (touchTracker_)
        PresentationRegistry::shared().removeTouchTracker(touchTracker_);
    if (gKeyWindow == this)
        gKeyWindow = nullptr;
}

Window* Window::keyWindow()
{
    return gKeyWindow;
}

void Window::setRootViewController(ViewController* controller)
{
    // Setting the same controller again would otherwise remove its view and re-run its appearance
    // calls.
    if (rootViewController_.get() == controller)
        return;
    // A controller whose view never loaded, or whose view was moved elsewhere, is left alone.
    if (rootViewController_ && rootViewController_->isViewLoaded() && rootViewController_->view()->superview() == this)
        rootViewController_->view()->removeFromSuperview();
    rootViewController_ = LMRef<ViewController>(controller);
    // A hidden window adds the view later, in makeKeyAndVisible.
    if (!isHidden())
        showRootView();
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    // Already visible: the root view went in when it became visible or when the controller was
    // set.
    if (!isHidden())
        return;
    setHidden(false);
    showRootView();
}

void Window::makeKeyWindow()
{
    gKeyWindow = this;
}

void Window::showRootView()
{
    if (!rootViewController_)
        return;
    View* rootView = rootViewController_->view();
    // A view already in this window is not added again, so the appearance calls are not repeated.
    if (!rootView || rootView->superview() == this)
        return;
    rootViewController_->beginAppearance(true, false);
    addSubview(rootView);
    rootViewController_->endAppearance();
}

// --- Touches ---------------------------------------------------------------------------------------

std::shared_ptr<Window::ActiveTouch> Window::findTouch(uint64_t id) const
{
    auto found = std::find_if(touches_.begin(), touches_.end(),
                              [id](const auto& active) { return active->touch.id == id; });
    return found == touches_.end() ? nullptr : *found;
}

bool Window::viewHasTouch(const View* view) const
{
    return std::any_of(touches_.begin(), touches_.end(),
                       [view](const auto& active) { return active->view.get() == view; });
}

void Window::sendPointerEvent(const PointerEvent& event)
{
    ++delivering_;
    routePointerEvent(event);
    // Only the outermost return runs a deferred cancel. Example: a handler calls cancelTouches
    // during Moved, which sets the flag; when Moved returns, delivering_ drops from 1 to 0, the
    // flag is cleared and the cancels run.
    if (--delivering_ == 0 && std::exchange(cancelAfterDelivery_, false))
        cancelTouches();
}

void Window::cancelTouches()
{
    if (delivering_ > 0) {
        cancelAfterDelivery_ = true;
        return;
    }
    // Each cancel is a delivery of its own; a touch a handler ended meanwhile is not cancelled.
    LMRef<Window> keep(this);
    // A copy, because each cancel erases from touches_ and handlers may add or end touches
    // meanwhile.
    const std::vector<std::shared_ptr<ActiveTouch>> down = touches_;
    for (const auto& active : down) {
        const ViewTouch& touch = active->touch;
        // Compared by record, so a finger that ended, or a new finger with the same id, is
        // skipped.
        if (findTouch(touch.id) == active)
            sendPointerEvent({PointerEvent::Phase::Cancelled, touch.id, touch.locationInWindow, touch.timestamp,
                              touch.tapCount});
    }
}

void Window::routePointerEvent(const PointerEvent& event)
{
    if (event.phase == PointerEvent::Phase::Began) {
        touchBegan(event);
        return;
    }
    std::shared_ptr<ActiveTouch> active = findTouch(event.id);
    // Unknown ids, from fingers refused at landing or already finished, go nowhere.
    if (!active)
        return;
    active->touch.phase = event.phase;
    // Example: Began at (10,10) then Moved to (14,12) gives previous (10,10) and location (14,12).
    active->touch.previousLocationInWindow = active->touch.locationInWindow;
    active->touch.locationInWindow = event.location;
    active->touch.timestamp = event.timestamp;
    // Erased before handlers run, so they see the finger gone; the local shared_ptr keeps the
    // record alive for this delivery.
    if (event.phase == PointerEvent::Phase::Ended || event.phase == PointerEvent::Phase::Cancelled)
        std::erase(touches_, active);
    if (showObservers(*active, event))
        deliver(*active, event);
}

void Window::touchBegan(const PointerEvent& event)
{
    if (findTouch(event.id))
        return;  // a finger cannot land twice
    View* hit = hitTest(convertPointFromView(event.location, nullptr));
    if (!hit)
        return;
    const bool external = static_cast<bool>(hit->externalTouchHandler());
    // A view without multiple touch takes one finger at a time, and a second finger on it is
    // dropped. External handlers take every finger.
    if (!external && !hit->isMultipleTouchEnabled() && viewHasTouch(hit))
        return;
    auto active = std::make_shared<ActiveTouch>();
    active->touch = {event.id, event.phase, event.location, event.location, event.timestamp, event.tapCount, hit, this};
    active->view = LMRef<View>(hit);
    active->external = external;
    // The walk starts at the hit view itself, so it can observe its own touches.
    for (View* v = hit; v; v = v->superview()) {
        if (v->observesSubtreeTouches())
            active->observers.emplace_back(v);
    }
    // Stored before any handler runs, so a nested event for this id finds it.
    touches_.push_back(active);
    // A touch is taken over on a later phase, never as it lands.
    for (const auto& observer : active->observers)
        observer->observeSubtreeTouch(active->touch);
    deliver(*active, event);
}

bool Window::showObservers(ActiveTouch& active, const PointerEvent& event)
{
    // Once a touch is claimed, only the claiming observer hears its later phases.
    if (active.claimedBy) {
        active.claimedBy->observeSubtreeTouch(active.touch);
        return false;
    }
    for (const auto& observer : active.observers) {
        // Observers are asked innermost first, and the first to answer true wins. Outer observers
        // are not asked in that phase.
        if (!observer->observeSubtreeTouch(active.touch))
            continue;
        // Taken over: the view it landed on hears that the touch is cancelled.
        active.claimedBy = observer;
        PointerEvent cancel = event;
        cancel.phase = PointerEvent::Phase::Cancelled;
        // The record reads Cancelled only while the landed view hears the cancel, and then holds
        // the real phase again.
        const ViewTouch::Phase phase = active.touch.phase;
        active.touch.phase = cancel.phase;
        deliver(active, cancel);
        active.touch.phase = phase;
        return false;
    }
    return true;
}

void Window::deliver(const ActiveTouch& active, const PointerEvent& event)
{
    View* view = active.view.get();
    if (active.external) {
        // A handler cleared since landing means the event is dropped.
        if (const auto& handler = view->externalTouchHandler()) {
            PointerEvent local = event;
            local.location = view->convertPointFromView(event.location, nullptr);
            handler(local);
        }
        return;
    }
    // The span points at this stack array and is valid only during the call.
    const ViewTouch* const changed[1] = {&active.touch};
    const ViewTouchSet touches(changed);
    switch (event.phase) {
    case PointerEvent::Phase::Began: view->touchesBegan(touches); break;
    case PointerEvent::Phase::Moved: view->touchesMoved(touches); break;
    case PointerEvent::Phase::Ended: view->touchesEnded(touches); break;
    case PointerEvent::Phase::Cancelled: view->touchesCancelled(touches); break;
    }
}
