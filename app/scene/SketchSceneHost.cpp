#include "scene/SketchSceneHost.h"

#include "ui/View.h"

ProfileSceneHost::ProfileSceneHost(const DeviceProfile& profile)
    : profile_(profile),
      rootView_(View::viewWithFrame({{0, 0}, rootViewSize()})),
      scrollView_(ScrollView::scrollViewWithFrame({{0, 0}, rootViewSize()})),
      glView_(View::viewWithFrame({{0, 0}, rootViewSize()})),
      undoButton_(Button::buttonWithType(ButtonType::Custom)),
      paintExitButton_(Button::buttonWithType(ButtonType::Custom))
{
    // A minimum and maximum of 1 keep the GL view from zooming until the range is opened.
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setMaximumZoomScale(1);
    scrollView_->setDelegate(this);
    scrollView_->addSubview(glView_.get());
    rootView_->addSubview(scrollView_.get());
    rootView_->addSubview(undoButton_.get());
    rootView_->addSubview(paintExitButton_.get());
}

Size ProfileSceneHost::rootViewSize() const
{
    switch (profile_.deviceClass) {
    case DeviceClass::Tablet: return {320, 480};
    case DeviceClass::Phone812: return {320, 568};
    default: return profile_.screenSize;
    }
}

void ProfileSceneHost::resetZoom()
{
    scrollView_->setZoomScale(1);
    // Setting the bounds' origin to zero scrolls back to the top-left after the zoom is reset.
    scrollView_->setBounds({{0, 0}, scrollView_->bounds().size});
}
