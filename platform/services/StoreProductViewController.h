#pragma once
// The store's product sheet for one item. There is no store here: a load is recorded and always
// answers, on the main run loop, that the product could not be loaded. The user's Done
// (`finish`) tells the delegate, which dismisses the sheet as on the platform. Main thread.

#include "foundation/PlatformError.h"
#include "foundation/PropertyValue.h"
#include "ui/ViewController.h"

#include <functional>
#include <optional>

class StoreProductViewController;

// Keys of the load parameters.
inline constexpr const char* kStoreProductParameterITunesItemIdentifier = "id";
inline constexpr const char* kStoreProductParameterAffiliateToken = "at";

class StoreProductViewControllerDelegate {
public:
    virtual void productViewControllerDidFinish(StoreProductViewController&) {}

protected:
    ~StoreProductViewControllerDelegate() = default;
};

class StoreProductViewController : public ViewController {
public:
    using LoadCompletion = std::function<void(bool loaded, const std::optional<PlatformError>& error)>;

    enum ErrorCode : int64_t { kStoreUnavailable = 1 };

    static LMRef<StoreProductViewController> storeProductViewController();

    // Not retained.
    StoreProductViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(StoreProductViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Records the parameters; `completion` gets (false, kStoreUnavailable) on the main run loop.
    void loadProductWithParameters(const PropertyValue::Dictionary& parameters, LoadCompletion completion);
    // The parameters of the last load.
    const PropertyValue::Dictionary& parameters() const { return parameters_; }

    // The user's Done.
    void finish();

protected:
    StoreProductViewController() = default;

private:
    StoreProductViewControllerDelegate* delegate_ = nullptr;
    PropertyValue::Dictionary parameters_;
};
