#pragma once
// A screen: it owns a view (made in code or loaded from a layout file on first use), is told when
// the view appears and disappears, presents other screens modally and answers the status-bar and
// rotation questions.
//
// Ownership: a controller retains its view and the controller it presents; the presenting,
// parent and navigation links are non-owning. Main thread only.

#include "BarButtonItem.h"
#include "LayoutBindings.h"
#include "LayoutFile.h"
#include "Responder.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NavigationController;

// The platform's orientation numbering.
enum class InterfaceOrientation : int64_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};
// Bit 1 << orientation for every orientation a screen accepts.
using InterfaceOrientationMask = uint64_t;
inline constexpr InterfaceOrientationMask interfaceOrientationBit(InterfaceOrientation orientation)
{
    return InterfaceOrientationMask{1} << static_cast<int64_t>(orientation);
}
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortrait =
    interfaceOrientationBit(InterfaceOrientation::Portrait);
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAll =
    interfaceOrientationBit(InterfaceOrientation::Portrait) |
    interfaceOrientationBit(InterfaceOrientation::PortraitUpsideDown) |
    interfaceOrientationBit(InterfaceOrientation::LandscapeLeft) |
    interfaceOrientationBit(InterfaceOrientation::LandscapeRight);

// The platform's presentation styles.
enum class ModalPresentationStyle : int64_t {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
};

// The platform's transition styles of modal presentation (recorded for the renderer).
enum class ModalTransitionStyle : int64_t { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

// Where a popover points; recorded for the renderer and tests.
struct PopoverPresentation {
    LMRef<View> sourceView;
    Rect sourceRect;
    uint64_t permittedArrowDirections = kPopoverArrowDirectionAny;

    static constexpr uint64_t kPopoverArrowDirectionAny = 15;
};

class ViewController : public Responder {
public:
    using Completion = std::function<void()>;

    // A controller whose view is a plain view of the screen's size, unless `loadView` is
    // overridden.
    static LMRef<ViewController> viewController();

    // --- The view -----------------------------------------------------------------------------
    // Loads the view on first use: `loadView`, then `viewDidLoad`. Null only when loading failed.
    View* view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    void setView(View* view);
    // The layout file the view comes from ("" when built in code).
    const std::string& layoutName() const { return layoutName_; }
    // Makes the view: from the layout file or storyboard scene when there is one (a failed load
    // logs its reason and leaves a plain view), otherwise a plain view of the screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // The outlets and actions a layout file may use; the base has none.
    virtual void registerBindings(LayoutBindings& /*bindings*/) {}

    // --- Appearance ---------------------------------------------------------------------------
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}
    // Appearance callbacks in pairs, for the window and containers: will... now, did... at the end.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();

    // --- Modal presentation -------------------------------------------------------------------
    // Shows `controller` over this one; its view goes on top of the window this controller's view
    // is in. The completion runs when the transition ends (at the end of the turn when not
    // animated). Refused with a log line, and without the completion, when this controller already
    // presents one or `controller` is shown elsewhere.
    void presentViewController(ViewController* controller, bool animated, Completion completion = {});
    // Dismisses what this controller presents (or, when it presents nothing, this controller from
    // its presenter). The links break at once; the view leaves at the end of the transition, and
    // the completion then runs, also when there was nothing to dismiss.
    void dismissViewController(bool animated, Completion completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // Where the screen points when shown as a popover; filled in by the presenter.
    PopoverPresentation& popoverPresentationController() { return popover_; }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    // Length of an animated transition.
    static constexpr double kTransitionDuration = 0.3;
    // The desktop's Escape key, which the window hands to the frontmost screen while no alert or
    // sheet is on screen: presses the screen's cancel button (see Button::isCancelButton), or the
    // Cancel item of its navigation bar, when it is shown and enabled.
    void escapeKeyPressed();

    // --- Containment --------------------------------------------------------------------------
    ViewController* parentViewController() const { return parent_; }
    // Children are retained; adding one takes it from its old parent. Adding does not add the
    // child's view: the caller places it, then calls `didMoveToParentViewController`.
    const std::vector<LMRef<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The navigation controller this screen is on, through its parents.
    NavigationController* navigationController() const;
    const std::string& title() const { return navigationItem_.title; }
    void setTitle(const std::string& title) { navigationItem_.title = title; }
    // What a navigation bar shows while this screen is on top.
    NavigationItem& navigationItem() { return navigationItem_; }
    // Called when the screen's constraints should be brought up to date; the base does nothing.
    virtual void updateViewConstraints() {}

    // --- Status bar and rotation --------------------------------------------------------------
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool shouldAutorotate() const { return true; }
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const { return kInterfaceOrientationMaskAll; }
    // The older question, asked per orientation; the base accepts portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*duration*/) {}

    // The view's superview: touches the view passes on go there.
    Responder* nextResponder() const override;
    // Answers whether this is a NavigationController (no RTTI chains).
    virtual bool isNavigationController() const { return false; }

    ~ViewController() override;

protected:
    ViewController() = default;
    virtual bool init() { return true; }
    // A controller whose view comes from the layout file `layoutName` (per device class).
    virtual bool initWithLayoutName(const std::string& layoutName);
    // The view comes from scene `identifier` of a storyboard file (set by the file).
    void setLayoutScene(LMRef<LayoutFile> file, const std::string& identifier);
    void setParentViewController(ViewController* parent) { parent_ = parent; }

private:
    friend class LayoutFile;
    friend class NavigationController;
    void finishTransition(bool animated, Completion completion);
    void attachPresentedView(ViewController& controller);
    bool coversPresenter() const;

    LMRef<View> view_;
    std::string layoutName_;
    LMRef<LayoutFile> layoutFile_;  // a storyboard, with the scene of this controller
    std::string layoutScene_;
    NavigationItem navigationItem_;
    std::vector<LMRef<ViewController>> children_;
    LMRef<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    ViewController* parent_ = nullptr;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    PopoverPresentation popover_;
    bool appearing_ = false;  // the direction of the callbacks that `endAppearance` completes
    bool animatedAppearance_ = false;
};
