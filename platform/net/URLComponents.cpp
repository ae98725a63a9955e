/*
 * Parses absolute URLs with libcurl's URL API into a lower-cased scheme and host plus the path,
 * and offers host-suffix and path helpers on those parts. parseURL runs curl_global_init once for
 * the process before its first use of libcurl.
 */
#include "URLComponents.h"

#include "foundation/StringPieces.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

struct CurlURLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    // A part the URL lacks makes curl_url_get fail, which gives nullopt.
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK)
        return std::nullopt;
    // The returned string is built before owned frees libcurl's text.
    std::unique_ptr<char, CurlURLDeleter> owned(text);
    return std::string(text);
}

}  // namespace

std::optional<URLComponents> parseURL(const std::string& url)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The parser reads a C string: what follows a NUL byte would go unchecked, yet stay in the
    // URL that is handed on.
    if (url.find('\0') != std::string::npos)
        return std::nullopt;
    std::unique_ptr<CURLU, CurlURLDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    std::optional<std::string> scheme = part(parsed.get(), CURLUPART_SCHEME);
    std::optional<std::string> host = part(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    // A URL with no path gets "/".
    URLComponents components{asciiLowerCase(*scheme), asciiLowerCase(*host), part(parsed.get(), CURLUPART_PATH).value_or("/")};
    if (components.scheme != "http" && components.scheme != "https")
        return std::nullopt;
    return components;
}

bool hostIsInDomain(std::string_view host, std::string_view domain)
{
    if (domain.empty() || host.size() < domain.size())
        return false;
    if (host == domain)
        return true;
    // For host a.host.com and domain host.com, the byte just before the 8-character suffix, index
    // 1, is a dot; for evil-host.com it is a hyphen, so that host is refused.
    return host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::string lastPathComponent(std::string_view path)
{
    // Trailing slashes are dropped first, so /app/id123/ ends in id123; a path with no slash is
    // returned whole.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
