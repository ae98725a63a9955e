// The app catalogue (remote configuration's "plovio_apps") from arbitrary bytes. Every entry it
// keeps must be usable as it stands (a finite widget position) and write back as JSON that
// decodes to the same catalogue.
#include "FuzzSupport.h"

#include "catalogue/PlovioItem.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

nlohmann::json encode(const PlovioItem& item)
{
    return {{"bundleId", item.bundleId},       {"url", item.url},
            {"iconFilename", item.iconFilename}, {"appId", item.appId},
            {"name", item.name},               {"urlScheme", item.urlScheme},
            {"everythingBundle", item.everythingBundle}, {"widgetYLocation", item.widgetYLocation},
            {"launchScreenTitle", item.launchScreenTitle}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::optional<std::vector<PlovioItem>> items =
        decodePlovioItems(std::string(reinterpret_cast<const char*>(data), size));
    if (!items)
        return 0;
    nlohmann::json written = nlohmann::json::array();
    for (const PlovioItem& item : *items) {
        if (!std::isfinite(item.widgetYLocation))
            fuzz::fail("an entry kept a widget position that is not finite");
        written.push_back(encode(item));
    }
    const std::optional<std::vector<PlovioItem>> again = decodePlovioItems(written.dump());
    if (!again || again->size() != items->size())
        fuzz::fail("the catalogue written back does not decode");
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i] != (*again)[i])
            fuzz::fail("the catalogue written back decodes differently");
    return 0;
}
