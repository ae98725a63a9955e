#pragma once
// What the sketch scene needs from the application that hosts it: the root view controller's
// view (where its platform views go), the canvas size, the device class, the scroll view that
// zooms the GL view, the overlay buttons of paint mode, the first-run flag and help, the window
// and root view controller its modal screens use, and stopping the engine under them. The launch
// provides the real one; `ProfileSceneHost` answers from the device profile, for tests and the
// headless road.

#include "platformview/LMUIViewHost.h"

#include "foundation/DeviceProfile.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

class SketchSceneHost : public LMUIViewHost {
public:
    // The platform view that shows the engine's GL view; the settings panels go into it.
    virtual View* glLayerView() const = 0;
    // The size of the root view controller's view, in points.
    virtual Size rootViewSize() const = 0;
    virtual DeviceClass deviceClass() const = 0;
    // The phones with a 568-point canvas (the 812-point one shows it scaled up), whose papers
    // and screens have their own files.
    bool isIphone5() const
    {
        return deviceClass() == DeviceClass::Phone568 || deviceClass() == DeviceClass::Phone812;
    }
    // The zoom scale of the scroll view that holds the GL view.
    virtual double zoomScale() const = 0;
    // That scroll view; paint mode opens its zoom range.
    virtual ScrollView* zoomScrollView() const = 0;
    // Zoom 1 and the scroll view's bounds back at the origin, their size kept.
    void resetZoom();
    // The overlay buttons of paint mode, over the canvas: undo, and the way out.
    virtual Button* undoButton() const = 0;
    virtual Button* paintExitButton() const = 0;
    virtual bool firstTime() const = 0;
    virtual void setFirstTime(bool firstTime) = 0;

    // The window the about screen flips onto.
    virtual Window* window() const = 0;
    // The controller that presents the scene's modal screens (the picker, the mail composer,
    // the menu of programs that take a picture).
    virtual ViewController* rootViewController() const = 0;
    // While the first-run help overlay shows, the scene's buttons do nothing.
    virtual bool helpOnDisplay() const = 0;
    // Plays the first-run help again (the about screen's help button).
    virtual void showHelpAgain() = 0;
    // Shows the first-run help overlay at once.
    virtual void displayHelp() = 0;

    // Under a modal screen the engine stands still: frame timer off, director paused.
    void stopLumara();
    // Restarts it from any state: stop, resume when paused, start the timer.
    void startLumara();
};

// A host made from a device profile: a root view controller whose view is the canvas's
// container, holding a scroll view (zoom range 1 to 1, as the launch leaves it) with a plain
// view standing in for the GL view, and the two overlay buttons.
class ProfileSceneHost final : public SketchSceneHost, public ScrollViewDelegate {
public:
    explicit ProfileSceneHost(const DeviceProfile& profile);

    View* rootView() const override { return rootController_->view(); }
    View* glLayerView() const override { return glView_.get(); }
    bool isTablet() const override { return profile_.idiom == UserInterfaceIdiom::Pad; }
    // The tablet shows the phone's 320 x 480 canvas enlarged by 2.15.
    Point tabletScale() const override { return {kTabletScale, kTabletScale}; }
    // The tablet's and the 812-point phone's root views are the 320 x 480 and 320 x 568
    // containers the launch scales up; other phones use their screen.
    Size rootViewSize() const override;
    DeviceClass deviceClass() const override { return profile_.deviceClass; }
    double zoomScale() const override { return scrollView_->zoomScale(); }
    ScrollView* zoomScrollView() const override { return scrollView_.get(); }
    View* viewForZoomingInScrollView(ScrollView&) override { return glView_.get(); }
    Button* undoButton() const override { return undoButton_.get(); }
    Button* paintExitButton() const override { return paintExitButton_.get(); }
    bool firstTime() const override { return firstTime_; }
    void setFirstTime(bool firstTime) override { firstTime_ = firstTime; }
    Window* window() const override { return window_.get(); }
    ViewController* rootViewController() const override { return rootController_.get(); }
    bool helpOnDisplay() const override { return helpOnDisplay_; }
    void setHelpOnDisplay(bool onDisplay) { helpOnDisplay_ = onDisplay; }
    // Count the calls: there is no help overlay here.
    void showHelpAgain() override { ++helpShown_; }
    int helpShown() const { return helpShown_; }
    void displayHelp() override { ++helpDisplayed_; }
    int helpDisplayed() const { return helpDisplayed_; }

    static constexpr double kTabletScale = static_cast<double>(2.15f);

private:
    DeviceProfile profile_;
    LMRef<ViewController> rootController_;
    LMRef<ScrollView> scrollView_;
    LMRef<View> glView_;
    LMRef<Button> undoButton_;
    LMRef<Button> paintExitButton_;
    LMRef<Window> window_;
    bool firstTime_ = false;
    bool helpOnDisplay_ = false;
    int helpShown_ = 0;
    int helpDisplayed_ = 0;
};
