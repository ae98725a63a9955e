#pragma once
// The parts of an absolute URL that decide where it leads, as the network code reads them: a
// URL that names a user before its host ("https://trusted@other/") leads to the other host.

#include <optional>
#include <string>
#include <string_view>

struct URLComponents {
    std::string scheme;  // lower case
    std::string host;    // lower case, without port or user
    std::string path;    // as written, "/" when empty
};

// Nothing for text that is no absolute http or https URL with a host, or that holds a NUL byte.
std::optional<URLComponents> parseURL(const std::string& url);

// Whether `host` is `domain` or one of its subdomains ("a.host.com" is in "host.com",
// "evil-host.com" is not). Both in lower case.
bool hostIsInDomain(std::string_view host, std::string_view domain);

// The last non-empty piece of a path ("/app/id123/" gives "id123"); "" for "/".
std::string lastPathComponent(std::string_view path);
