/*
 * Runs the advert pop-up screen. A static registration lets the layout create the class by name,
 * and the bindings connect two labels and two buttons. The view lifecycle creates, fades in and
 * fades out the shared Advert backdrop. The label texts come from remote configuration when the
 * view loads. The try button logs an analytics event, dismisses the pop-up, pings the maker's site
 * and opens the store sheet.
 */
#include "BrasslaneAdvertViewController.h"

#include "HostWindow.h"
#include "PlovioManager.h"
#include "cloud/EventSink.h"
#include "promo/BrasslaneEventPing.h"
#include "promo/CrossPromoRoute.h"
#include "prompts/PromptBackdrop.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "ui/LayoutClassRegistry.h"

namespace {

// Runs at static initialisation, so the layout loader can find advertViewController under
// kClassName before any screen is built.
[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen(BrasslaneAdvertViewController::kClassName,
                                        &BrasslaneAdvertViewController::advertViewController);

}  // namespace

LMRef<BrasslaneAdvertViewController> BrasslaneAdvertViewController::advertViewController()
{
    return lmInit(new BrasslaneAdvertViewController, [](BrasslaneAdvertViewController& c) { return c.init(); });
}

bool BrasslaneAdvertViewController::init()
{
    isIpad_ = DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
    return ViewController::init();
}

void BrasslaneAdvertViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.outlet("titleLabel", titleLabel_);
    bindings.outlet("subTitleLabel", subTitleLabel_);
    bindings.action("dismissButtonPressed", [this](View*) { dismissButtonPressed(); });
    bindings.action("tryButtonPressed", [this](View*) { tryButtonPressed(); });
}

void BrasslaneAdvertViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The backdrop goes on darkLayerTargetController_ as it stands at this moment, so a target set
    // after the view has loaded has no effect.
    PromptBackdrop::create(PromptKind::Advert, *this, darkLayerTargetController_);
    const RemoteConfigManager& config = *RemoteConfigManager::shared();
    // An outlet stays null when the layout lacks it; its text is then simply not set.
    if (titleLabel_)
        titleLabel_->setText(config.configBrasslaneAdvertTitleLabel());
    if (subTitleLabel_)
        subTitleLabel_->setText(config.configBrasslaneAdvertSubTitleLabel());
}

void BrasslaneAdvertViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    PromptBackdrop::fadeIn(PromptKind::Advert);
}

void BrasslaneAdvertViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    PromptBackdrop::fadeOut(PromptKind::Advert);
}

void BrasslaneAdvertViewController::dismissButtonPressed()
{
    lmLog("dismissButtonPressed");
    dismissViewController(true);
}

void BrasslaneAdvertViewController::tryButtonPressed()
{
    lmLog("tryButtonPressed");
    EventSink::analytics().logEvent("BrasslaneAdvertTryButtonPressed");
    dismissViewController(true);
    // The ping is sent and forgotten, and the store sheet opens without waiting for it. The sheet
    // opens over the host's root screen, because this pop-up is already being dismissed.
    BrasslaneEventPing::send();
    PlovioManager::shared()->openStoreProductWithiTunesItemIdentifier(kAdvertisedAppStoreItem,
                                                                      hostRootViewController());
}
