/*
 * Keeps two name-to-factory maps, one for views and one for controllers, which turn a class name
 * in a layout file into a new instance. The shared registry is made on the first call to shared(),
 * and its constructor fills in the platform classes. Later registrations add entries or replace
 * them by name. A lookup answers a pointer to the stored factory, or null for an unknown name.
 */
#include "LayoutClassRegistry.h"

#include "ActivityIndicator.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "Slider.h"
#include "Switch.h"
#include "TextField.h"
#include "TextView.h"
#include "WebView.h"

#include "LMSingleton.h"

namespace {

// constinit makes the holder constant-initialised, so it is ready even when a static initialiser
// in another file (registerScreen) calls shared() before this file's dynamic initialisers run.
constinit LMSingleton<LayoutClassRegistry> gShared;

} // namespace

LayoutClassRegistry& LayoutClassRegistry::shared()
{
    return *gShared.instance([] { return LMRef<LayoutClassRegistry>::adopt(new LayoutClassRegistry); });
}

LayoutClassRegistry::LayoutClassRegistry()
{
    gShared.refuseSecond();
    // Each entry builds a fresh instance on every call; classes whose makers take a frame start at
    // RectZero, and a Button is made as a custom button.
    views_ = {
        {"View", [] { return View::view(); }},
        {"ImageView", [] { return LMRef<View>(ImageView::imageView()); }},
        {"Label", [] { return LMRef<View>(Label::label()); }},
        {"Button", [] { return LMRef<View>(Button::buttonWithType(ButtonType::Custom)); }},
        {"Slider", [] { return LMRef<View>(Slider::slider()); }},
        {"Switch", [] { return LMRef<View>(Switch::switchWithFrame(RectZero)); }},
        {"PageControl", [] { return LMRef<View>(PageControl::pageControlWithFrame(RectZero)); }},
        {"TextField", [] { return LMRef<View>(TextField::textFieldWithFrame(RectZero)); }},
        {"TextView", [] { return LMRef<View>(TextView::textViewWithFrame(RectZero)); }},
        {"ActivityIndicator", [] {
             return LMRef<View>(ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle::White));
         }},
        {"ScrollView", [] { return LMRef<View>(ScrollView::scrollViewWithFrame(RectZero)); }},
        {"WebView", [] { return LMRef<View>(WebView::webViewWithFrame(RectZero)); }},
    };
    controllers_ = {
        {"ViewController", [] { return ViewController::viewController(); }},
        {"NavigationController", [] { return LMRef<ViewController>(NavigationController::navigationController()); }},
    };
}

void LayoutClassRegistry::registerViewClass(const std::string& name, ViewFactory factory)
{
    views_[name] = std::move(factory);
}

void LayoutClassRegistry::registerControllerClass(const std::string& name, ControllerFactory factory)
{
    controllers_[name] = std::move(factory);
}

const LayoutClassRegistry::ViewFactory* LayoutClassRegistry::viewFactory(const std::string& name) const
{
    const auto found = views_.find(name);
    // Answers a pointer to the map's own factory rather than a copy, so null can stand for an
    // unknown name.
    return found == views_.end() ? nullptr : &found->second;
}

const LayoutClassRegistry::ControllerFactory* LayoutClassRegistry::controllerFactory(const std::string& name) const
{
    const auto found = controllers_.find(name);
    return found == controllers_.end() ? nullptr : &found->second;
}
