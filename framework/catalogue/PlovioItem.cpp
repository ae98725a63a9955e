#include "catalogue/PlovioItem.h"

#include "Log.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

std::string text(const Json& entry, const char* key)
{
    return entry.at(key).get<std::string>();
}

PlovioItem decodeItem(const Json& entry)
{
    const Json& position = entry.at("widgetYLocation");
    if (!position.is_number())
        throw Json::type_error::create(302, "widgetYLocation is not a number", &position);
    return PlovioItem{text(entry, "bundleId"), text(entry, "url"), text(entry, "iconFilename"),
                      text(entry, "appId"), text(entry, "name"), text(entry, "urlScheme"),
                      text(entry, "everythingBundle"), position.get<float>(), text(entry, "launchScreenTitle")};
}

}  // namespace

std::optional<std::vector<PlovioItem>> decodePlovioItems(const std::string& json)
{
    try {
        const Json document = Json::parse(json);
        if (!document.is_array())
            throw Json::type_error::create(302, "the catalogue is not an array", &document);
        std::vector<PlovioItem> items;
        for (const Json& entry : document)
            items.push_back(decodeItem(entry));
        return items;
    } catch (const Json::exception& error) {
        lmLog("PlovioItem: the app catalogue cannot be read: %s", error.what());
        return std::nullopt;
    }
}
