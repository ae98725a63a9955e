// The facade's way to the in-app support page.

#include "PlovioManager.h"

#include "support/SupportViewController.h"

#include "ui/NavigationController.h"

void PlovioManager::showSupportWebViewWithParentVCWithParentVC(ViewController* parentVC)
{
    // A parent that is null or not inside a navigation controller gets nothing pushed.
    NavigationController* navigation = parentVC ? parentVC->navigationController() : nullptr;
    if (!navigation)
        return;
    // The support screen is pushed onto the parent's navigation stack, animated.
    LMRef<SupportViewController> screen = SupportViewController::supportViewController();
    navigation->pushViewController(screen.get(), true);
}
