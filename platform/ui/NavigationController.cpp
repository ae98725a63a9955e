/*
 * Keeps a stack of child controllers in children_, the last being the top, and shows only the
 * top's view inside its own. Push, pop and replacement all end in replaceTop, which swaps views
 * and sends appearance calls when the stack's view is in a window. Before the view is loaded
 * nothing is shown, and loadView adds the top then.
 */
#include "NavigationController.h"

#include "Window.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"

LMRef<NavigationController> NavigationController::navigationController()
{
    return lmInit(new NavigationController, [](NavigationController& c) { return c.init(); });
}

LMRef<NavigationController> NavigationController::navigationControllerWithRootViewController(ViewController* root)
{
    auto controller = navigationController();
    if (controller && root)
        controller->pushViewController(root, false);
    return controller;
}

ViewController* NavigationController::topViewController() const
{
    return children_.empty() ? nullptr : children_.back().get();
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    return top && top->presentedViewController() ? top->presentedViewController() : top;
}

void NavigationController::loadView()
{
    setView(View::viewWithFrame(DeviceProfile::current().screenBounds()).get());
    if (ViewController* top = topViewController()) {
        top->view()->setFrame(view()->bounds());
        view()->addSubview(top->view());
    }
}

bool NavigationController::isVisible()
{
    return isViewLoaded() && view()->window();
}

void NavigationController::setViewControllers(const std::vector<LMRef<ViewController>>& controllers)
{
    ViewController* outgoing = topViewController();
    // keep holds the old top alive, since replacing children_ may drop its last reference before
    // replaceTop removes its view.
    LMRef<ViewController> keep(outgoing);
    for (const auto& controller : children_)
        controller->setParentViewController(nullptr);
    children_ = controllers;
    for (const auto& controller : children_)
        controller->setParentViewController(this);
    if (outgoing != topViewController())
        replaceTop(outgoing, topViewController(), false);
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    if (!controller)
        return;
    // A controller that already has a parent is refused, so one controller never sits in two
    // stacks.
    if (controller->parentViewController()) {
        lmLog("NavigationController: %s is already on a stack", controller->description().c_str());
        return;
    }
    ViewController* outgoing = topViewController();
    children_.emplace_back(controller);
    controller->setParentViewController(this);
    replaceTop(outgoing, controller, animated);
}

LMRef<ViewController> NavigationController::popViewController(bool animated)
{
    // The root is never popped: with one controller or none this answers null.
    if (children_.size() < 2)
        return nullptr;
    LMRef<ViewController> popped = std::move(children_.back());
    children_.pop_back();
    popped->setParentViewController(nullptr);
    replaceTop(popped.get(), topViewController(), animated);
    return popped;
}

void NavigationController::popToRootViewController(bool animated)
{
    if (children_.size() < 2)
        return;
    // outgoing is held before the resize, which would otherwise release the only reference to it.
    LMRef<ViewController> outgoing = children_.back();
    for (size_t i = 1; i < children_.size(); ++i)
        children_[i]->setParentViewController(nullptr);
    children_.resize(1);
    replaceTop(outgoing.get(), topViewController(), animated);
}

void NavigationController::replaceTop(ViewController* outgoing, ViewController* incoming, bool animated)
{
    // Without a loaded view there is nothing to swap; loadView later adds whichever controller is
    // then on top.
    if (!isViewLoaded())
        return;
    const bool visible = isVisible();
    if (visible && outgoing)
        outgoing->beginAppearance(false, animated);
    if (visible && incoming)
        incoming->beginAppearance(true, animated);
    if (incoming) {
        incoming->view()->setFrame(view()->bounds());
        view()->addSubview(incoming->view());
    }
    // The lambda holds references to both, so each survives until the delayed finish runs even if
    // popped or replaced meanwhile; the guard keeps the view when the same controller leaves and
    // arrives.
    LMRef<ViewController> gone(outgoing), shown(incoming);
    auto finish = [gone, shown, visible] {
        if (gone && gone->isViewLoaded() && gone.get() != shown.get())
            gone->view()->removeFromSuperview();
        if (visible && gone)
            gone->endAppearance();
        if (visible && shown)
            shown->endAppearance();
    };
    // When animated, the incoming view is already on top, and the old view's removal and both
    // end-appearance calls wait kTransitionDuration; otherwise all happen at once.
    if (animated)
        RunLoop::main().scheduleTimer(kTransitionDuration, false, [finish](Timer&) { finish(); });
    else
        finish();
}

void NavigationController::forwardAppearance(bool begin, bool appearing, bool animated)
{
    ViewController* top = topViewController();
    if (!top)
        return;
    // Only the top child, the one whose view is shown, hears the container's own appearance calls.
    begin ? top->beginAppearance(appearing, animated) : top->endAppearance();
}

void NavigationController::viewWillAppear(bool animated) { forwardAppearance(true, true, animated); }
void NavigationController::viewDidAppear(bool animated) { forwardAppearance(false, true, animated); }
void NavigationController::viewWillDisappear(bool animated) { forwardAppearance(true, false, animated); }
void NavigationController::viewDidDisappear(bool animated) { forwardAppearance(false, false, animated); }
