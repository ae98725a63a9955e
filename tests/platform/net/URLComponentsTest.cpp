/*
 * Checks the URL helpers the network code relies on, each against a table of inputs: parseURL
 * splits a URL into scheme, host and path or refuses it; hostIsInDomain matches a host against a
 * domain; lastPathComponent takes the last path segment; isAllowedHTTPURL decides which URLs a
 * request may go to. The tests are independent and share no state.
 */
#include "net/HTTPTransfer.h"
#include "net/URLComponents.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(URLComponents, SchemeHostAndPathAsTheNetworkCodeSeesThem)
{
    struct Case {
        std::string url;
        std::optional<URLComponents> parts;
    };
    // The s suffix on the last URL keeps its embedded NUL byte in the std::string, where a plain
    // literal would end before it, and that URL must be refused. The other rows show scheme and
    // host lowercased, port, query and fragment dropped, an empty path given as "/", and the text
    // before an @ never taken as the host.
    const Case cases[] = {
        {"https://Apps.Store/app/id123?x=1#f", URLComponents{"https", "apps.store", "/app/id123"}},
        {"HTTP://127.0.0.1:8080", URLComponents{"http", "127.0.0.1", "/"}},
        {"https://plovio.net@evil.com/a", URLComponents{"https", "evil.com", "/a"}},
        {"https://[::1]/a", URLComponents{"https", "[::1]", "/a"}},
        {"ftp://plovio.net/a", std::nullopt},
        {"itms-apps://apps.store/app/id1", std::nullopt},
        {"/relative/path", std::nullopt},
        {"", std::nullopt},
        {"https://", std::nullopt},
        {"https://plovio.net\0@evil.com/"s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<URLComponents> parts = parseURL(c.url);
        // Checked first, so c.parts is only dereferenced below when both sides hold a value.
        ASSERT_EQ(parts.has_value(), c.parts.has_value());
        if (!parts)
            continue;
        EXPECT_EQ(parts->scheme, c.parts->scheme);
        EXPECT_EQ(parts->host, c.parts->host);
        EXPECT_EQ(parts->path, c.parts->path);
    }
}

TEST(URLComponents, DomainsMatchWholeOrAtADot)
{
    // A host matches when it equals the domain or ends with a dot and then the domain, so
    // "evilhost.com" fails where ".host.com" passes, and an empty domain matches nothing.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"host.com", "host.com", true},
        {"www.host.com", "host.com", true},
        {"a.b.host.com", "host.com", true},
        {"evil-host.com", "host.com", false},
        {"evilhost.com", "host.com", false},
        {"host.com.evil.net", "host.com", false},
        {"ost.com", "host.com", false},
        {".host.com", "host.com", true},
        {"host.com", "", false},
    };
    for (const auto& [host, domain, inside] : cases)
        EXPECT_EQ(hostIsInDomain(host, domain), inside) << host << " in " << domain;
}

TEST(URLComponents, LastPathComponent)
{
    // A trailing slash is ignored, the root gives an empty string, and a path without any slash is
    // returned whole.
    EXPECT_EQ(lastPathComponent("/app/brasslane/id123"), "id123");
    EXPECT_EQ(lastPathComponent("/app/id123/"), "id123");
    EXPECT_EQ(lastPathComponent("/"), "");
    EXPECT_EQ(lastPathComponent("id9"), "id9");
}

TEST(URLComponents, RequestsGoOverHTTPSOrToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://plovio.net/a", true},       {"http://127.0.0.1:9/a", true},  {"http://localhost/a", true},
        {"http://LOCALHOST/a", true},         {"http://[::1]/a", true},        {"http://plovio.net/a", false},
        {"http://127.0.0.1.evil.com/", false}, {"file:///etc/passwd", false},  {"nonsense", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(isAllowedHTTPURL(url), allowed) << url;
}

}  // namespace
