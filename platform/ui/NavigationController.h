#pragma once
// A stack of screens: the top one's view fills the navigation controller's view; pushing and
// popping change the top with the appearance callbacks a user of the stack expects.

#include "ViewController.h"

#include <vector>

class NavigationController : public ViewController {
public:
    static LMRef<NavigationController> navigationController();
    static LMRef<NavigationController> navigationControllerWithRootViewController(ViewController* root);

    // Bottom to top: the stack is the controller's children.
    const std::vector<LMRef<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<LMRef<ViewController>>& controllers);
    ViewController* topViewController() const;
    // What presents on top of the stack, else the top.
    ViewController* visibleViewController() const;

    // A controller already on a stack is refused with a log line.
    void pushViewController(ViewController* controller, bool animated);
    // The root stays; answers the popped controller (null at the root).
    LMRef<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);

    // The bar over the top screen: shown or not, and its tint (recorded for the renderer, which
    // draws the top screen's navigation item in it).
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool /*animated*/ = false) { navigationBarHidden_ = hidden; }
    const Color& navigationBarTintColor() const { return navigationBarTintColor_; }
    void setNavigationBarTintColor(const Color& color) { navigationBarTintColor_ = color; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool isNavigationController() const override { return true; }

protected:
    NavigationController() = default;

private:
    // Shows `incoming` in place of `outgoing` (either may be null).
    void replaceTop(ViewController* outgoing, ViewController* incoming, bool animated);
    void forwardAppearance(bool begin, bool appearing, bool animated);
    bool isVisible();

    bool navigationBarHidden_ = false;
    Color navigationBarTintColor_ = Color::white();
};
