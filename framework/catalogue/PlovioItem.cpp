/*
 * Turns the catalogue's JSON text into PlovioItem values. decodePlovioItems parses the whole text,
 * requires an array and decodes each entry with decodeItem, which reads every field through text
 * or widgetPosition. Each of these steps signals a problem by throwing an nlohmann exception, and
 * one catch in decodePlovioItems turns any of them into a logged nullopt, so no partial catalogue
 * is ever returned.
 */
#include "catalogue/PlovioItem.h"

#include "Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::json;

std::string text(const Json& entry, const char* key)
{
    // at throws out_of_range for a missing key, and get throws type_error for a value that is not
    // a string, such as "appId": 123.
    return entry.at(key).get<std::string>();
}

// A number beyond float's range would become an infinite position, not a place on the screen.
float widgetPosition(const Json& entry)
{
    const Json& position = entry.at("widgetYLocation");
    // A number given as text, such as "12", is refused here instead of being converted.
    if (!position.is_number())
        throw Json::type_error::create(302, "widgetYLocation is not a number", &position);
    const double value = position.get<double>();
    // Example: 1e39 is above float's largest value (about 3.4e38) and fails; 120.5 is converted.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        throw Json::out_of_range::create(406, "widgetYLocation is out of range", &position);
    return static_cast<float>(value);
}

PlovioItem decodeItem(const Json& entry)
{
    // Braced initialisation evaluates left to right, so the first missing or wrong field in this
    // order is the one reported.
    return PlovioItem{text(entry, "bundleId"), text(entry, "url"), text(entry, "iconFilename"),
                      text(entry, "appId"), text(entry, "name"), text(entry, "urlScheme"),
                      text(entry, "everythingBundle"), widgetPosition(entry), text(entry, "launchScreenTitle")};
}

}  // namespace

std::optional<std::vector<PlovioItem>> decodePlovioItems(const std::string& json)
{
    try {
        // Malformed text throws parse_error, which the same catch handles.
        const Json document = Json::parse(json);
        if (!document.is_array())
            throw Json::type_error::create(302, "the catalogue is not an array", &document);
        std::vector<PlovioItem> items;
        // Keys an entry has beyond the nine read are ignored.
        for (const Json& entry : document)
            items.push_back(decodeItem(entry));
        return items;
    } catch (const Json::exception& error) {
        lmLog("PlovioItem: the app catalogue cannot be read: %s", lmLoggable(error.what()).c_str());
        return std::nullopt;
    }
}
