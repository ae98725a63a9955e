#pragma once
// Where a press on a cross-promotion icon leads, decided before anything is opened: the remote
// target link is followed only when it is a web address (http or https).

#include "QVExport.h"

#include <string>

struct CrossPromoRoute {
    enum class Kind { Nothing, StoreSheet, OpenURL };
    Kind kind = Kind::Nothing;
    std::string target;  // the store item identifier, or the URL to open
};

// With the placeholder icon shown, always the advertised app's store sheet. Otherwise
// `targetURL`: a store web link gives the sheet of the item its last path component names
// ("id" dropped, 5 to 19 digits left), any other web address opens with the desktop's handler;
// anything else (another scheme, no URL, no host, a short or long item) leads nowhere.
QV_EXPORT CrossPromoRoute routeCrossPromoTarget(const std::string& targetURL, bool placeholderShown);

// The advertised app's item in the store.
inline constexpr const char* kAdvertisedAppStoreItem = "1486203571";
// The store's web links; its subdomains count too.
inline constexpr const char* kStoreWebDomain = "apps.store";
