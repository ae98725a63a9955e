/*
 * Implements a screen controller's lazily loaded view, paired appearance callbacks, modal
 * presentation and dismissal, child containment and Escape-key handling. view() calls loadView,
 * then viewDidLoad once a view exists. Present and dismiss set the links and send the will...
 * callbacks at once. finishTransition then defers the did... callbacks, view removal and the
 * completion to a timer or the end of the run-loop turn. endAppearance reads the direction and
 * animation flag that beginAppearance stored, so each call pairs with the latest begin.
 */
#include "ViewController.h"

#include "Button.h"
#include "LayoutFile.h"
#include "NavigationController.h"
#include "Window.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"

namespace {

// The frontmost cancel button in `view` and what it holds, leaving out hidden ones.
Button* shownCancelButton(View& view)
{
    // A hidden view hides its whole subtree, so nothing below it is searched.
    if (view.isHidden())
        return nullptr;
    if (view.viewKind() == ViewKind::Button && static_cast<Button&>(view).isCancelButton())
        return &static_cast<Button&>(view);
    const auto& subviews = view.subviews();
    // Depth-first, last subview first, so the frontmost match wins.
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview)
        if (Button* found = shownCancelButton(**subview))
            return found;
    return nullptr;
}

// The Cancel item of the navigation bar drawn over `screen`'s top screen, when the bar is shown.
BarButtonItem* shownCancelBarItem(ViewController& screen)
{
    if (!screen.isNavigationController())
        return nullptr;
    const auto& navigation = static_cast<NavigationController&>(screen);
    ViewController* top = navigation.topViewController();
    if (!top || navigation.isNavigationBarHidden())
        return nullptr;
    const NavigationItem& item = top->navigationItem();
    // The left item is checked before the right one.
    for (BarButtonItem* button : {item.leftBarButtonItem.get(), item.rightBarButtonItem.get()})
        if (button && button->systemItem() == BarButtonSystemItem::Cancel)
            return button;
    return nullptr;
}

} // namespace

LMRef<ViewController> ViewController::viewController()
{
    return lmInit(new ViewController, [](ViewController& c) { return c.init(); });
}

bool ViewController::initWithLayoutName(const std::string& layoutName)
{
    // Stored before init so a later loadView uses this layout.
    layoutName_ = layoutName;
    return init();
}

ViewController::~ViewController()
{
    // Clears the raw back-links that the view, the presented screen and the children hold to this
    // controller.
    if (view_)
        view_->setViewController(nullptr);
    if (presented_)
        presented_->presenting_ = nullptr;
    for (const auto& child : children_)
        child->parent_ = nullptr;
}

// --- The view ------------------------------------------------------------------------------------------

View* ViewController::view()
{
    // If loadView leaves no view, viewDidLoad is skipped and the next call tries loading again.
    if (!view_) {
        loadView();
        if (!view_)
            return nullptr;
        viewDidLoad();
    }
    return view_.get();
}

void ViewController::setView(View* view)
{
    if (view_.get() == view)
        return;
    // The old view's link to this controller is cleared before it is released.
    if (view_)
        view_->setViewController(nullptr);
    view_ = LMRef<View>(view);
    if (view_)
        view_->setViewController(this);
}

void ViewController::setLayoutScene(LMRef<LayoutFile> file, const std::string& identifier)
{
    layoutFile_ = std::move(file);
    layoutScene_ = identifier;
}

void ViewController::loadView()
{
    // A storyboard scene takes precedence over a layout name; a failed load logs and falls through
    // to the plain view.
    if (layoutFile_ || !layoutName_.empty()) {
        LayoutBindings bindings;
        registerBindings(bindings);
        std::string error;
        LMRef<View> loaded = layoutFile_ ? layoutFile_->instantiateSceneView(layoutScene_, bindings, &error)
                                         : LayoutFile::loadView(layoutName_, bindings, &error);
        if (loaded) {
            setView(loaded.get());
            return;
        }
        lmLog("ViewController: %s", lmLoggable(error, kLoggedPathCharacters).c_str());
    }
    setView(View::viewWithFrame(DeviceProfile::current().screenBounds()).get());
}


// --- Appearance ------------------------------------------------------------------------------------------

void ViewController::beginAppearance(bool appearing, bool animated)
{
    if (appearing)
        view();  // a screen has loaded its view before it hears that it appears
    appearing_ = appearing;
    animatedAppearance_ = animated;
    appearing ? viewWillAppear(animated) : viewWillDisappear(animated);
}

void ViewController::endAppearance()
{
    // Without an earlier beginAppearance this sends viewDidDisappear(false), from the defaults.
    appearing_ ? viewDidAppear(animatedAppearance_) : viewDidDisappear(animatedAppearance_);
}

// --- Modal presentation ----------------------------------------------------------------------------------

bool ViewController::coversPresenter() const
{
    // Only the over styles and popover leave the presenter on screen; every other style gives the
    // presenter disappear callbacks.
    return modalPresentationStyle_ != ModalPresentationStyle::OverFullScreen &&
           modalPresentationStyle_ != ModalPresentationStyle::OverCurrentContext &&
           modalPresentationStyle_ != ModalPresentationStyle::Popover;
}

void ViewController::presentViewController(ViewController* controller, bool animated, Completion completion)
{
    if (!controller)
        return;
    if (presented_) {
        lmLog("ViewController: attempt to present %s on %s, which is already presenting %s",
              controller->description().c_str(), description().c_str(), presented_->description().c_str());
        return;
    }
    if (controller->presenting_ || controller == this) {
        lmLog("ViewController: attempt to present %s, which is already presented",
              controller->description().c_str());
        return;
    }
    presented_ = LMRef<ViewController>(controller);
    controller->presenting_ = this;
    const bool covers = controller->coversPresenter();
    // Order: presenter will-disappear, presented will-appear, view attached; later presented
    // did-appear, then presenter did-disappear.
    if (covers)
        beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    attachPresentedView(*controller);
    // Strong references keep both controllers alive until the deferred callbacks run.
    LMRef<ViewController> self(this), shown(controller);
    finishTransition(animated, [self, shown, covers, completion = std::move(completion)] {
        shown->endAppearance();
        if (covers)
            self->endAppearance();
        if (completion)
            completion();
    });
}

void ViewController::attachPresentedView(ViewController& controller)
{
    // Loads the presented view if needed; without a window the links stand but no view is added.
    View* shown = controller.view();
    Window* window = view_ ? view_->window() : nullptr;
    if (!shown || !window)
        return;
    shown->setFrame(window->bounds());
    window->addSubview(shown);
}

void ViewController::dismissViewController(bool animated, Completion completion)
{
    // A screen that presents nothing asks its presenter to dismiss it.
    if (!presented_ && presenting_)
        return presenting_->dismissViewController(animated, std::move(completion));
    LMRef<ViewController> gone = std::move(presented_);
    presented_ = nullptr;
    // Nothing to dismiss: only the completion runs, through the usual deferral.
    if (!gone) {
        finishTransition(animated, std::move(completion));
        return;
    }
    // A screen presented on top of the dismissed one goes with it.
    if (gone->presented_)
        gone->dismissViewController(false);
    gone->presenting_ = nullptr;
    const bool covered = gone->coversPresenter();
    gone->beginAppearance(false, animated);
    if (covered)
        beginAppearance(true, animated);
    LMRef<ViewController> self(this);
    finishTransition(animated, [self, gone, covered, completion = std::move(completion)] {
        // Checking isViewLoaded avoids loading a view just to remove it.
        if (gone->isViewLoaded())
            gone->view()->removeFromSuperview();
        gone->endAppearance();
        if (covered)
            self->endAppearance();
        if (completion)
            completion();
    });
}

void ViewController::finishTransition(bool animated, Completion completion)
{
    if (!completion)
        return;
    // Animated transitions wait 0.3 s on a one-shot timer; others wait for the end of the turn, so
    // did... callbacks never run inside the call.
    if (animated)
        RunLoop::main()->scheduleTimer(kTransitionDuration, false, [completion](Timer&) { completion(); });
    else
        RunLoop::main()->performAtEndOfTurn(std::move(completion));
}

void ViewController::escapeKeyPressed()
{
    // Only a loaded view is searched, so Escape never loads one. A shown but disabled button still
    // takes the key, and the bar item is not tried.
    if (Button* cancel = isViewLoaded() ? shownCancelButton(*view()) : nullptr) {
        if (cancel->isEnabled())
            cancel->sendActionsForControlEvents(kControlEventTouchUpInside);
        return;
    }
    if (BarButtonItem* cancel = shownCancelBarItem(*this))
        cancel->press();  // does nothing while disabled
}

// --- Containment, rotation, responder chain ----------------------------------------------------------------

void ViewController::addChildViewController(ViewController* child)
{
    // Ignores null, this controller, and a child already added here.
    if (!child || child == this || child->parent_ == this)
        return;
    // Keeps the child alive while removeFromParentViewController drops its old parent's reference.
    LMRef<ViewController> keep(child);
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(keep);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = parent_;
    if (!parent)
        return;
    // Erasing from the parent's vector may release the last reference to this controller.
    LMRef<ViewController> keep(this);
    parent_ = nullptr;
    std::erase_if(parent->children_, [this](const LMRef<ViewController>& c) { return c.get() == this; });
    // Only didMove(nullptr) is sent here; willMove is not.
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller is never its own.
    for (ViewController* c = parent_; c; c = c->parent_) {
        if (c->isNavigationController())
            return static_cast<NavigationController*>(c);
    }
    return nullptr;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::Portrait;
}

Responder* ViewController::nextResponder() const
{
    // Null while the view is not loaded.
    return view_ ? view_->superview() : nullptr;
}
