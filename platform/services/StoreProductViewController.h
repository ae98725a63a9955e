#pragma once
// The store's product sheet for one item. The store here is the user's browser: a load opens the
// item's store page there through the application's URL opener and answers, on the main run
// loop once the opener has, that the product loaded; the sheet itself only says that the page is
// opening in the browser and then whether it opened, with a Done button. When no browser took the
// page the load fails and an alert says so too. The user's Done (`finish`) tells the delegate, which
// dismisses the sheet as on the platform. Main thread.

#include "foundation/PlatformError.h"
#include "foundation/PropertyValue.h"
#include "ui/Label.h"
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

    // kInvalidProduct: the item identifier is missing or not a store number; kStoreUnavailable:
    // no browser took the store page.
    enum ErrorCode : int64_t { kStoreUnavailable = 1, kInvalidProduct = 2 };

    static LMRef<StoreProductViewController> storeProductViewController();

    // Not retained.
    StoreProductViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(StoreProductViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Opens the item's store page in the browser; `completion` hears on the main run loop, once
    // the browser was given the page or none took it, whether it opened.
    void loadProductWithParameters(const PropertyValue::Dictionary& parameters, LoadCompletion completion);
    // The parameters of the last load.
    const PropertyValue::Dictionary& parameters() const { return parameters_; }

    // The store link for the parameters: kStorePage + the item, with the affiliate token as the
    // query "at=" when given; none without a valid item identifier.
    static std::optional<std::string> storePageURL(const PropertyValue::Dictionary& parameters);

    // The user's Done.
    void finish();

    static constexpr const char* kStorePage = "itms-apps://apps.store/app/id";
    // The sheet's line while the page is on its way, once it opened, and after a load that failed
    // because no browser took the page or because the item is no store item.
    static constexpr const char* kOpeningText = "Opening the store page in your web browser.";
    static constexpr const char* kOpenedText = "The store page opened in your web browser.";
    static constexpr const char* kNoBrowserText = "The store page could not be opened: no web browser is set up.";
    static constexpr const char* kNoProductText = "The store page could not be opened: the item is not in the store.";

protected:
    StoreProductViewController() = default;
    // A bar with the title and Done, and the line saying where the page went.
    void loadView() override;

private:
    // The load's answer, before the caller hears it: the line says whether the page opened, and
    // an alert says so when no browser took it.
    void showLoadResult(const std::optional<PlatformError>& error);

    StoreProductViewControllerDelegate* delegate_ = nullptr;
    PropertyValue::Dictionary parameters_;
    // The line's text, kept for a view loaded after the answer.
    const char* noteText_ = kOpeningText;
    LMRef<Label> note_;
};
