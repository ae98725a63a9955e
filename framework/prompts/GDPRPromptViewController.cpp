/*
 * Runs the consent prompt screen. A registration by class name lets the layout create it, and the
 * bindings wire its three buttons. The view lifecycle creates, fades in and fades out the Consent
 * backdrop. Each button hands off to a shared prompt action: accepting passes this screen to
 * acceptConsent, while the privacy and terms buttons pass the class name to name the screen the
 * press came from.
 */
#include "GDPRPromptViewController.h"

#include "prompts/PromptActions.h"
#include "prompts/PromptBackdrop.h"

#include "foundation/DeviceProfile.h"
#include "ui/LayoutClassRegistry.h"

namespace {

[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen(GDPRPromptViewController::kClassName,
                                        &GDPRPromptViewController::promptViewController);

}  // namespace

LMRef<GDPRPromptViewController> GDPRPromptViewController::promptViewController()
{
    return lmInit(new GDPRPromptViewController, [](GDPRPromptViewController& c) { return c.init(); });
}

bool GDPRPromptViewController::init()
{
    isIpad_ = DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
    return ViewController::init();
}

void GDPRPromptViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.action("acceptButtonPressed", [this](View*) { acceptButtonPressed(); });
    bindings.action("privacyButtonPressed", [this](View*) { privacyButtonPressed(); });
    bindings.action("termsButtonPressed", [this](View*) { termsButtonPressed(); });
}

void GDPRPromptViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Called without a target screen, unlike the advert pop-up, which passes its
    // darkLayerTargetController_.
    PromptBackdrop::create(PromptKind::Consent, *this);
}

void GDPRPromptViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    PromptBackdrop::fadeIn(PromptKind::Consent);
}

void GDPRPromptViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    PromptBackdrop::fadeOut(PromptKind::Consent);
}

void GDPRPromptViewController::acceptButtonPressed()
{
    acceptConsent(*this);
}

void GDPRPromptViewController::privacyButtonPressed()
{
    promptPrivacyButtonPressed(kClassName);
}

void GDPRPromptViewController::termsButtonPressed()
{
    promptTermsButtonPressed(kClassName);
}
