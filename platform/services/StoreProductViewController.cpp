#include "StoreProductViewController.h"

#include "foundation/RunLoop.h"

LMRef<StoreProductViewController> StoreProductViewController::storeProductViewController()
{
    return lmInit(new StoreProductViewController, [](StoreProductViewController& sheet) { return sheet.init(); });
}

void StoreProductViewController::loadProductWithParameters(const PropertyValue::Dictionary& parameters,
                                                           LoadCompletion completion)
{
    parameters_ = parameters;
    RunLoop::main().post([completion = std::move(completion)] {
        if (completion)
            completion(false, PlatformError{"Store", kStoreUnavailable, "the store is not available in this build"});
    });
}

void StoreProductViewController::finish()
{
    if (delegate_)
        delegate_->productViewControllerDidFinish(*this);
}
