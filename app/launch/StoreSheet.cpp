#include "launch/StoreSheet.h"

#include "app/Application.h"

void presentStoreSheet(ViewController& presenter, StoreProductViewControllerDelegate* delegate, int64_t itemIdentifier)
{
    LMRef<StoreProductViewController> sheet = StoreProductViewController::storeProductViewController();
    sheet->setDelegate(delegate);
    LMRef<ViewController> root(&presenter);
    const PropertyValue::Dictionary parameters = {
        {kStoreProductParameterITunesItemIdentifier, PropertyValue(itemIdentifier)},
        {kStoreProductParameterAffiliateToken, PropertyValue(kStoreAffiliateToken)},
    };
    // By the time a load fails the sheet may be gone or never shown: only the sheet itself is
    // dismissed, never a screen presented in its place.
    sheet->loadProductWithParameters(parameters, [root, sheet](bool, const std::optional<PlatformError>& error) {
        if (error && root->presentedViewController() == sheet.get())
            root->dismissViewController(true);
        Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    });
    Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    root->presentViewController(sheet.get(), true);
}
