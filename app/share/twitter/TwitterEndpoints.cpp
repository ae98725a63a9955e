/*
 * Reads the two URL overrides from the main bundle's info dictionary.
 */
#include "share/twitter/TwitterEndpoints.h"

#include "foundation/Bundle.h"

namespace {

// Overrides only with a non-empty string; a missing key or an empty value keeps the built-in URL.
void applySetting(const PropertyValue::Dictionary& info, const char* key, std::string& value)
{
    auto found = info.find(key);
    if (found != info.end() && !found->second.stringValue().empty())
        value = found->second.stringValue();
}

} // namespace

TwitterEndpoints TwitterEndpoints::fromSettings()
{
    TwitterEndpoints endpoints;
    const PropertyValue::Dictionary& info = Bundle::mainBundle().infoDictionary();
    applySetting(info, "TwitterAPIURL", endpoints.apiURL);
    applySetting(info, "TwitterUploadURL", endpoints.uploadURL);
    return endpoints;
}
