// The scene's side of the social screens: the picture they share, closing them, and an upload
// that timed out.

#include "scene/HelloWorld.h"

LMRef<Image> HelloWorld::targetSnapshot()
{
    return target_->getUIImageFromBuffer();
}

void HelloWorld::dismissFb()
{
    host_.rootViewController()->dismissViewController(true);
    if (dismissFbTimer_)
        dismissFbTimer_->invalidate();
    dismissFbTimer_ = RunLoop::main()->scheduleTimer(kDismissFbDelay, false, [this](Timer&) { finishDismissFb(); });
}

void HelloWorld::finishDismissFb()
{
    startLumara();
    checkNeedsRefresh();
}

void HelloWorld::timerExpired()
{
    hideProgressIndicator();
    showAlert("Connection to Facebook timed out.");
}
