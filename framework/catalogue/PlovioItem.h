#pragma once
// One entry of the maker's app catalogue, which remote configuration carries as a JSON array.

#include "QVExport.h"

#include <optional>
#include <string>
#include <vector>

struct PlovioItem {
    std::string bundleId;
    std::string url;
    std::string iconFilename;
    std::string appId;  // the store's item identifier
    std::string name;
    std::string urlScheme;
    std::string everythingBundle;
    float widgetYLocation = 0;
    std::string launchScreenTitle;

    friend bool operator==(const PlovioItem&, const PlovioItem&) = default;
};

// The catalogue in `json`; nothing (logged) when it is not an array of complete entries: one
// bad entry loses the whole catalogue.
QV_EXPORT std::optional<std::vector<PlovioItem>> decodePlovioItems(const std::string& json);
