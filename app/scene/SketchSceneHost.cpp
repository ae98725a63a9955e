#include "scene/SketchSceneHost.h"

#include "director/LMDirector.h"

void SketchSceneHost::stopLumara()
{
    LMDirector* director = LMDirector::sharedDirector();
    director->stopAnimation();
    director->pause();
}

void SketchSceneHost::startLumara()
{
    stopLumara();
    LMDirector* director = LMDirector::sharedDirector();
    if (director->isPaused())
        director->resume();
    director->startAnimation();
}

ProfileSceneHost::ProfileSceneHost(const DeviceProfile& profile)
    : profile_(profile),
      rootController_(ViewController::viewController()),
      glView_(View::viewWithFrame({{0, 0}, rootViewSize()})),
      window_(Window::windowWithFrame({{0, 0}, rootViewSize()}))
{
    rootController_->setView(View::viewWithFrame({{0, 0}, rootViewSize()}).get());
    rootController_->view()->addSubview(glView_.get());
    window_->setHidden(false);
    window_->setRootViewController(rootController_.get());
}

Size ProfileSceneHost::rootViewSize() const
{
    switch (profile_.deviceClass) {
    case DeviceClass::Tablet: return {320, 480};
    case DeviceClass::Phone812: return {320, 568};
    default: return profile_.screenSize;
    }
}
