#pragma once
// The store's product sheet for one of the maker's items, shown over `presenter` with the
// application's affiliate token. The network activity indicator shows while the product loads;
// a load that fails takes the sheet away again. The delegate dismisses it on the user's Done.
// Also the application's own store item and the store's web host, which its pages share.

#include "services/StoreProductViewController.h"
#include "ui/ViewController.h"

#include <cstdint>

void presentStoreSheet(ViewController& presenter, StoreProductViewControllerDelegate* delegate, int64_t itemIdentifier);

inline constexpr const char* kStoreAffiliateToken = "7kRw2z";
// The application's own item in the store, and the store's web pages.
inline constexpr const char* kApplicationStoreItem = "1047321956";
inline constexpr const char* kStoreWebHost = "https://apps.store";
