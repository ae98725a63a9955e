// URLs from arbitrary bytes (a remote cross-promotion link, or any URL the network code is
// handed): the parts the parser reports must describe the whole text, and the cross-promotion
// route must lead only where its rules allow.
#include "FuzzSupport.h"

#include "net/URLComponents.h"
#include "promo/CrossPromoRoute.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isLowerCase(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
}

void checkParts(const std::string& text, const URLComponents& url)
{
    // The text is handed on whole (to the transfer, to the URL opener): a part read from only a
    // piece of it would vouch for a URL that leads elsewhere.
    if (text.find('\0') != std::string::npos)
        fuzz::fail("a URL with a NUL byte was read from the text before it");
    if (url.scheme != "http" && url.scheme != "https")
        fuzz::fail("a URL of another scheme was accepted");
    if (url.host.empty() || !isLowerCase(url.scheme) || !isLowerCase(url.host))
        fuzz::fail("the scheme or host is empty or not lower case");
    if (url.path.empty() || lastPathComponent(url.path).find('/') != std::string::npos)
        fuzz::fail("the path is empty or its last component holds a slash");
}

void checkDomain(const std::string& host, const char* domain)
{
    const std::string whole(domain);
    const bool inside = host == whole || (host.size() > whole.size() && host.ends_with("." + whole));
    if (hostIsInDomain(host, whole) != inside)
        fuzz::fail("a host's domain was judged wrongly");
}

void checkRoute(const std::string& text)
{
    const CrossPromoRoute route = routeCrossPromoTarget(text, false);
    if (route.kind == CrossPromoRoute::Kind::StoreSheet) {
        const std::string& item = route.target;
        if (item.size() < 5 || item.size() > 19 || !std::all_of(item.begin(), item.end(), ::isdigit))
            fuzz::fail("a store item is not 5 to 19 digits");
    }
    if (route.kind == CrossPromoRoute::Kind::OpenURL) {
        const std::optional<URLComponents> url = parseURL(route.target);
        if (route.target != text || !url || hostIsInDomain(url->host, kStoreWebDomain))
            fuzz::fail("a link that is no whole web address, or a store link, would be opened");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<URLComponents> url = parseURL(text)) {
        checkParts(text, *url);
        checkDomain(url->host, kStoreWebDomain);
    }
    checkRoute(text);
    return 0;
}
