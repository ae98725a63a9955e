/*
 * Drives the floating widget tab from its scene's outlets, remote settings and three
 * notifications. Loading sets the icon and the countdown and subscribes to icon downloads, status
 * updates and timer ticks. Status updates place the tab and fade it in. A finished download sets
 * the icon again and re-runs the status check. Taps open the side menu, dismiss the screen or open
 * the privacy page.
 */
#include "widget/PlovioWidgetViewController.h"

#include "FrameworkNotifications.h"
#include "FrameworkScreens.h"
#include "PlovioManager.h"
#include "cloud/EventSink.h"
#include "remoteconfig/RemoteConfigManager.h"
#include "widget/LaunchAppIcon.h"
#include "widget/WidgetPlacement.h"

#include "Log.h"
#include "ui/LayoutClassRegistry.h"

namespace {

// Registration runs during static initialisation, so layout files can create this screen by the
// name "PlovioWidgetViewController" through `make`.
[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen("PlovioWidgetViewController", &PlovioWidgetViewController::make);

}  // namespace

LMRef<PlovioWidgetViewController> PlovioWidgetViewController::make()
{
    return lmInit(new PlovioWidgetViewController, [](PlovioWidgetViewController& c) { return c.init(); });
}

void PlovioWidgetViewController::registerBindings(LayoutBindings& bindings)
{
    // The outlet and action names must match those used in the scene, or the pointers stay null
    // and `viewDidLoad` stops early.
    bindings.outlet("widgetView", widgetView_);
    bindings.outlet("timerLabel", timerLabel_);
    bindings.outlet("widgetIcon", widgetIcon_);
    bindings.action("widgetPressed", [this](View*) { widgetPressed(); });
    bindings.action("closeButtonPressed", [this](View*) { closeButtonPressed(); });
    bindings.action("privacyButtonPressed", [this](View*) { privacyButtonPressed(); });
}

void PlovioWidgetViewController::viewDidLoad()
{
    // On this early return no observer is added, so neither the timer nor status notifications
    // reach this screen.
    if (!widgetView_ || !timerLabel_ || !widgetIcon_) {
        lmLog("PlovioWidgetViewController: the scene lacks the tab, its label or its icon");
        return;
    }
    iconString_ = launchAppIconName();
    LMRef<Image> icon = launchAppIcon(iconString_);
    widgetIcon_->setImage(icon.get());
    NotificationCenter& center = *NotificationCenter::defaultCenter();
    iconObserver_ = center.addObserver(kMissingAppIconWasDownloadedNotification, nullptr,
                                       [this](const Notification& n) { missingAppIconWasDownloaded(n); });
    statusObserver_ = center.addObserver(kWidgetStatusUpdatedNotification, nullptr,
                                         [this](const Notification& n) { widgetStatusUpdatedNotificationReceived(n); });
    // The tab starts hidden while the icon is still downloading; the download notification brings
    // it back through `missingAppIconWasDownloaded`.
    widgetView_->setHidden(!icon);
    timerLabel_->setText(PlovioManager::shared()->widgetSecondsRemainingString());
    timerObserver_ = center.addObserver(kWidgetTimerUpdatedNotification, nullptr,
                                        [this](const Notification& n) { updateTimerLabelNotificationReceived(n); });
}

void PlovioWidgetViewController::updateWidgetStatus()
{
    // An unset remote switch counts as off, so the tab is not shown until the remote value
    // arrives.
    const bool visible =
        PlovioManager::isInIntroScene() && RemoteConfigManager::shared()->configQVWidgetIsEnabled().value_or(false);
    lmLog("updateWidgetStatus %d", visible ? 1 : 0);
    // When not visible the method only returns; an already shown tab stays as it is.
    if (!visible || !widgetView_ || !widgetIcon_)
        return;
    iconString_ = launchAppIconName();
    LMRef<Image> icon = launchAppIcon(iconString_);
    widgetIcon_->setImage(icon.get());
    // With no icon yet, the tab is not placed or shown; a later download notification calls this
    // method again.
    if (!icon)
        return;
    // `placeWidgetTab` leaves the tab hidden, so it is shown again only after it has been centred.
    placeWidgetTab(*widgetView_);
    widgetView_->setHidden(false);
    View* tab = widgetView_.get();
    ImageView* iconView = widgetIcon_;
    // The fade brings both views to alpha 1 from whatever they hold, for example 0 after
    // `missingAppIconWasDownloaded`.
    View::animateWithDuration(kFadeInDuration, 0, kViewAnimationOptionCurveEaseOut, [tab, iconView] {
        iconView->setAlpha(1);
        tab->setAlpha(1);
    });
}

void PlovioWidgetViewController::widgetStatusUpdatedNotificationReceived(const Notification&)
{
    updateWidgetStatus();
}

void PlovioWidgetViewController::updateTimerLabelNotificationReceived(const Notification&)
{
    timerLabel_->setText(PlovioManager::shared()->widgetSecondsRemainingString());
}

void PlovioWidgetViewController::missingAppIconWasDownloaded(const Notification&)
{
    lmLog("missingAppIconWasDownloaded");
    // An icon already present means this screen has nothing to wait for, so the notification is
    // ignored.
    if (widgetIcon_->image())
        return;
    // The strong reference keeps the screen alive until the posted block has run on the main run
    // loop.
    LMRef<PlovioWidgetViewController> self(this);
    RunLoop::main()->post([self] {
        // Both views go to alpha 0 first, so that `updateWidgetStatus` fades them in rather than
        // making them pop up.
        self->widgetIcon_->setAlpha(0);
        self->widgetView_->setAlpha(0);
        LMRef<Image> icon = PlovioManager::shared()->downloadMissingAppIcons(self->iconString_);
        self->widgetIcon_->setImage(icon.get());
        self->updateWidgetStatus();
    });
}

void PlovioWidgetViewController::widgetPressed()
{
    // The null argument passes no parent screen to the side menu.
    PlovioManager::shared()->showSideMenu(nullptr);
    EventSink::analytics().logEvent("widgetPressed");
    lmLog("PlovioWidgetViewController - widgetPressed");
}

void PlovioWidgetViewController::closeButtonPressed()
{
    dismissViewController(true);
}

void PlovioWidgetViewController::privacyButtonPressed()
{
    PlovioManager::privacyButtonPressed();
}
