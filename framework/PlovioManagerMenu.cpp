// The facade's floating widget, side menu and vote help prompt.

#include "PlovioManager.h"

#include "FrameworkDefaults.h"
#include "FrameworkNotifications.h"
#include "FrameworkScreens.h"
#include "HostWindow.h"
#include "menu/SideMenuViewController.h"
#include "prompts/VoteHelpPromptViewController.h"
#include "remoteconfig/RemoteConfigManager.h"
#include "widget/PlovioWidgetViewController.h"
#include "widget/WidgetPlacement.h"

#include "Log.h"

namespace {

// The root screen's first child when it has children, else the root screen.
ViewController* widgetParent(ViewController& root)
{
    // For a container root, the first child's view receives the widget instead of the container's
    // own view.
    const auto& children = root.childViewControllers();
    return children.empty() ? &root : children.front().get();
}

void layOut(View& view)
{
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

}  // namespace

// Builds the widget scene, keeps only its tagged tab view, and re-parents that tab and the scene's
// controller into the host's root hierarchy, replacing any earlier widget.
void PlovioManager::addWidget()
{
    ViewController* root = hostRootViewController();
    if (!root) {
        lmLog("PlovioManager: no root screen for the widget");
        return;
    }
    // Uses the flag set from the device idiom in the constructor.
    const char* scene =
        isIpad_ ? PlovioWidgetViewController::kTabletSceneIdentifier : PlovioWidgetViewController::kPhoneSceneIdentifier;
    LMRef<ViewController> screen = instantiateFrameworkScene(kWidgetStoryboard, scene);
    View* sceneView = screen ? screen->view() : nullptr;
    // Only the subview tagged kWidgetTabTag is shown in the host; the scene's own root view is
    // never added.
    LMRef<View> tab(sceneView ? sceneView->viewWithTag(kWidgetTabTag) : nullptr);
    if (!tab) {
        lmLog("PlovioManager: the widget scene has no tab tagged %lld", static_cast<long long>(kWidgetTabTag));
        return;
    }
    // The earlier tab and screen go, so one widget shows and one screen observes.
    if (widgetView_)
        widgetView_->removeFromSuperview();
    if (widgetScreen_)
        widgetScreen_->removeFromParentViewController();
    widgetView_ = tab;
    widgetScreen_ = screen;
    // Detaches the tab from the scene's view before it moves into the host's hierarchy.
    tab->removeFromSuperview();

    ViewController* parent = widgetParent(*root);
    parent->view()->addSubview(tab.get());
    // didMoveToParentViewController follows addChildViewController so that the containment is
    // complete.
    parent->addChildViewController(screen.get());
    screen->didMoveToParentViewController(parent);
    // After placement, the root and then the tab are laid out so the tab's frame is final right
    // away.
    placeWidgetTab(*tab);
    layOut(*root->view());
    layOut(*tab);
}

void PlovioManager::didEnterIntroScene()
{
    setInIntroScene(true);
    // The facade's own status observer turns this post into a countdown update.
    NotificationCenter::defaultCenter()->post(kWidgetStatusUpdatedNotification);
    // A missing remote switch counts as off.
    if (!RemoteConfigManager::shared()->configQVWidgetIsEnabled().value_or(false))
        return;
    // The widget screen showed the tab when its icon is there; without one nothing shows until
    // the icon arrives.
    if (!widgetView_ || widgetView_->isHidden())
        return;
    View* tab = widgetView_.get();
    // Starts the tab one width to the left (for width 80, an offset of −80) and slides it back to
    // identity over kWidgetSlideDuration.
    tab->setTransform(AffineTransformMakeTranslation(-tab->frame().size.width, 0));
    View::animateWithDuration(kWidgetSlideDuration, [tab] { tab->setTransform(AffineTransformIdentity); });
}

void PlovioManager::didExitIntroScene()
{
    // Clearing this flag lets the play-press popup show again, because
    // shouldShowBrasslanePopupOnPlayPress only returns true while it is unset.
    storeDefault("PlovioManager", kShownBrasslanePopupOnPlayPressKey, false);
    // The authorization check is asynchronous, so counting may happen after the intro flag is
    // cleared.
    countNotificationRegistrationIfAuthorized();
    setInIntroScene(false);
    if (widgetView_)
        widgetView_->setHidden(true);
}

void PlovioManager::showSideMenu(ViewController* parent)
{
    // Falls back to the host's root screen; presentFrameworkScene logs when neither exists.
    presentFrameworkScene(kWidgetStoryboard, SideMenuViewController::kNavigationIdentifier,
                          parent ? parent : hostRootViewController());
}

void PlovioManager::showVoteHelpPrompt()
{
    presentFrameworkScene(VoteHelpPromptViewController::kStoryboard, VoteHelpPromptViewController::kSceneIdentifier,
                          hostRootViewController());
}
