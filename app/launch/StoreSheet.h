#pragma once
// The store's product sheet for one of the maker's items, shown over `presenter` with the
// application's affiliate token. The network activity indicator shows while the product loads;
// a load that fails takes the sheet away again. The delegate dismisses it on the user's Done.

#include "services/StoreProductViewController.h"
#include "ui/ViewController.h"

#include <cstdint>

void presentStoreSheet(ViewController& presenter, StoreProductViewControllerDelegate* delegate, int64_t itemIdentifier);

inline constexpr const char* kStoreAffiliateToken = "7kRw2z";
