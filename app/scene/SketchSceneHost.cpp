#include "scene/SketchSceneHost.h"

#include "ui/View.h"

ProfileSceneHost::ProfileSceneHost(const DeviceProfile& profile)
    : profile_(profile),
      rootController_(ViewController::viewController()),
      glView_(View::viewWithFrame({{0, 0}, rootViewSize()}))
{
    rootController_->setView(View::viewWithFrame({{0, 0}, rootViewSize()}).get());
    rootController_->view()->addSubview(glView_.get());
}

Size ProfileSceneHost::rootViewSize() const
{
    switch (profile_.deviceClass) {
    case DeviceClass::Tablet: return {320, 480};
    case DeviceClass::Phone812: return {320, 568};
    default: return profile_.screenSize;
    }
}
