#pragma once
// The window's root view controller: its view is the container of the zoom scroll view (with
// the GL view inside), the first-run help overlay and the two overlay buttons. It keeps the
// status bar hidden, accepts only the portrait orientations, names the view the scroll view
// zooms, and plays the help sequence over the delegate's overlay views.

#include "root/MyScrollView.h"

#include "ui/Button.h"
#include "ui/ViewController.h"

#include <cstdint>

class grafonaAppDelegate;

class RootViewController : public ViewController, public ScrollViewDelegate {
public:
    static LMRef<RootViewController> rootViewController();

    bool prefersStatusBarHidden() const override { return true; }
    void viewWillAppear(bool animated) override;
    // Portrait and upside-down portrait are accepted and recorded; nothing else.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    View* viewForZoomingInScrollView(ScrollView&) override;

    // Starts the help sequence: the overlay fades in after 1.2 s, the three arrows follow one
    // after the other, and the overlay fades out 11.6 s after the call. A call while the
    // sequence runs does nothing.
    void showHelpAfterTimer();
    // The steps of the help sequence, each run by a one-shot timer.
    void displayHelp();
    void showArrow1();
    void showArrow2();
    void showArrow3();
    void finishedHelp();
    bool isHelpRunning() const { return helpRunning_; }

    // Not retained: the container holds them.
    MyScrollView* sV() const { return sV_; }
    void setSV(MyScrollView* view) { sV_ = view; }
    Button* undoButton() const { return undoButton_; }
    void setUndoButton(Button* button) { undoButton_ = button; }
    Button* paintExitButton() const { return paintExitButton_; }
    void setPaintExitButton(Button* button) { paintExitButton_ = button; }
    InterfaceOrientation orientation() const { return orientation_; }
    void setOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    grafonaAppDelegate* delegate() const { return delegate_; }

    // The help sequence's times (seconds after the previous step).
    static constexpr double kDisplayHelpDelay = 1.2;
    static constexpr double kFirstArrowDelay = 0.7;
    static constexpr double kNextArrowDelay = 3.0;
    static constexpr double kFinishDelay = static_cast<double>(3.7f);
    static constexpr double kOverlayAlpha = static_cast<double>(0.85f);
    static constexpr double kOverlayFade = 1.0;
    static constexpr double kArrowFade = 0.4;

protected:
    RootViewController() = default;

private:
    // Runs `step` on this controller after `delay` seconds; the timer keeps the controller.
    void after(double delay, void (RootViewController::*step)());

    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    MyScrollView* sV_ = nullptr;
    grafonaAppDelegate* delegate_ = nullptr;
    Button* undoButton_ = nullptr;
    Button* paintExitButton_ = nullptr;
    bool helpRunning_ = false;
};
