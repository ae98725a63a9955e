/*
 * Decides the route in a fixed order: placeholder first, then URL parsing, then store-domain
 * links, then any other web address. A store link yields an item only when its last path
 * component, with every "id" removed, is 5 to 19 ASCII digits; otherwise the route is Nothing
 * rather than opening the link.
 */
#include "promo/CrossPromoRoute.h"

#include "net/URLComponents.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t kShortestStoreItem = 5;
constexpr std::size_t kLongestStoreItem = 19;  // the digits of the largest 64-bit number

CrossPromoRoute storeSheet(std::string item)
{
    return {CrossPromoRoute::Kind::StoreSheet, std::move(item)};
}

std::string withoutId(std::string text)
{
    // Every occurrence is removed, not just a leading one: "id1486203571" gives "1486203571".
    for (std::size_t at = text.find("id"); at != std::string::npos; at = text.find("id", at))
        text.erase(at, 2);
    return text;
}

std::optional<std::string> storeItemOfPath(const std::string& path)
{
    const std::string item = withoutId(lastPathComponent(path));
    // A 19-digit upper bound matches the length of the largest 64-bit number; "1234" is refused as
    // too short.
    if (item.size() < kShortestStoreItem || item.size() > kLongestStoreItem)
        return std::nullopt;
    if (!std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return item;
}

}  // namespace

CrossPromoRoute routeCrossPromoTarget(const std::string& targetURL, bool placeholderShown)
{
    if (placeholderShown)
        return storeSheet(kAdvertisedAppStoreItem);
    const std::optional<URLComponents> url = parseURL(targetURL);
    if (!url)
        return {};  // no web address: another scheme, no host, a NUL byte
    if (hostIsInDomain(url->host, kStoreWebDomain)) {
        std::optional<std::string> item = storeItemOfPath(url->path);
        return item ? storeSheet(std::move(*item)) : CrossPromoRoute{};
    }
    return {CrossPromoRoute::Kind::OpenURL, targetURL};
}
