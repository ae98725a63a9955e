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

void SketchSceneHost::resetZoom()
{
    ScrollView* scroll = zoomScrollView();
    if (!scroll)
        return;
    scroll->setZoomScale(1);
    Rect bounds = scroll->bounds();
    bounds.origin = {0, 0};
    scroll->setBounds(bounds);
}

ProfileSceneHost::ProfileSceneHost(const DeviceProfile& profile)
    : profile_(profile),
      rootController_(ViewController::viewController()),
      scrollView_(ScrollView::scrollViewWithFrame({{0, 0}, rootViewSize()})),
      glView_(View::viewWithFrame({{0, 0}, rootViewSize()})),
      undoButton_(Button::buttonWithType(ButtonType::Custom)),
      paintExitButton_(Button::buttonWithType(ButtonType::Custom)),
      window_(Window::windowWithFrame({{0, 0}, rootViewSize()}))
{
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setMaximumZoomScale(1);
    scrollView_->setDelegate(this);
    scrollView_->addSubview(glView_.get());
    rootController_->setView(View::viewWithFrame({{0, 0}, rootViewSize()}).get());
    View* rootView = rootController_->view();
    rootView->addSubview(scrollView_.get());
    rootView->addSubview(undoButton_.get());
    rootView->addSubview(paintExitButton_.get());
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
