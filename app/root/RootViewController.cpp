/*
 * Hides the status bar when the view appears, records accepted portrait orientations and hands the
 * scroll view its zoomed view. The help sequence runs as a chain of one-shot timers: each step
 * schedules the next through after. helpRunning_ is set when the chain starts and cleared only in
 * finishedHelp, so only one chain runs at a time.
 */
#include "root/RootViewController.h"

#include "launch/grafonaAppDelegate.h"

#include "app/Application.h"
#include "foundation/RunLoop.h"

LMRef<RootViewController> RootViewController::rootViewController()
{
    return lmInit(new RootViewController, [](RootViewController& c) { return c.init(); });
}

void RootViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    delegate_ = grafonaAppDelegate::getInstance();
    Application::sharedApplication().setStatusBarHidden(true);
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    if (orientation != InterfaceOrientation::Portrait && orientation != InterfaceOrientation::PortraitUpsideDown)
        return false;
    orientation_ = orientation;
    return true;
}

View* RootViewController::viewForZoomingInScrollView(ScrollView&)
{
    // Null before setSV, so the scroll view has nothing to zoom until then.
    return sV_ ? sV_->tileContainerView() : nullptr;
}

void RootViewController::after(double delay, void (RootViewController::*step)())
{
    // The timer's closure holds this reference, so the controller stays alive until the step runs.
    LMRef<RootViewController> self(this);
    // false makes each timer fire once; every step schedules its own successor.
    RunLoop::main()->scheduleTimer(delay, false, [self, step](Timer&) { (self.get()->*step)(); });
}

void RootViewController::showHelpAfterTimer()
{
    if (helpRunning_)
        return;
    helpRunning_ = true;
    after(kDisplayHelpDelay, &RootViewController::displayHelp);
}

void RootViewController::displayHelp()
{
    grafonaAppDelegate* app = grafonaAppDelegate::getInstance();
    app->setHelpOnDisplay(true);
    // The delegate's flag is set before the fade starts, so it reads true for the whole sequence.
    View::animateWithDuration(kOverlayFade, [app] { app->blackView()->setAlpha(kOverlayAlpha); });
    after(kFirstArrowDelay, &RootViewController::showArrow1);
}

void RootViewController::showArrow1()
{
    grafonaAppDelegate* app = grafonaAppDelegate::getInstance();
    View::animateWithDuration(kArrowFade, [app] { app->arrow1()->setAlpha(1); });
    after(kNextArrowDelay, &RootViewController::showArrow2);
}

void RootViewController::showArrow2()
{
    grafonaAppDelegate* app = grafonaAppDelegate::getInstance();
    View::animateWithDuration(kArrowFade, [app] {
        app->arrow1()->setAlpha(0);
        app->arrow2()->setAlpha(1);
    });
    after(kNextArrowDelay, &RootViewController::showArrow3);
}

void RootViewController::showArrow3()
{
    grafonaAppDelegate* app = grafonaAppDelegate::getInstance();
    View::animateWithDuration(kArrowFade, [app] {
        app->arrow1()->setAlpha(0);
        app->arrow2()->setAlpha(0);
        app->arrow3()->setAlpha(1);
    });
    after(kFinishDelay, &RootViewController::finishedHelp);
}

void RootViewController::finishedHelp()
{
    grafonaAppDelegate* app = grafonaAppDelegate::getInstance();
    View::animateWithDuration(kOverlayFade, [app] {
        app->blackView()->setAlpha(0);
        app->arrow3()->setAlpha(0);
    });
    // The flag and helpRunning_ drop as the fade-out starts, not when it ends, so a new sequence
    // may begin while the overlay is still fading.
    app->setHelpOnDisplay(false);
    helpRunning_ = false;
}
