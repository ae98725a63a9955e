// The maker's site's reply to the advert's event ping, from arbitrary bytes, as the console shows
// it: well-formed UTF-8 with no control character (a reply cannot start log lines of its own), at
// most the logged number of characters and the cut body's size; a short, clean UTF-8 reply shows
// as it came.
#include "FuzzSupport.h"

#include "promo/BrasslaneEventPing.h"

#include "foundation/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What may steer a terminal or break a log line.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string shown = BrasslaneEventPing::loggedBody(body);
    if (!isValidUtf8(shown))
        fuzz::fail("the logged reply is not UTF-8");
    const std::u32string characters = decodeUtf8(shown);
    if (std::any_of(characters.begin(), characters.end(), isControl))
        fuzz::fail("the logged reply holds a control character");
    const std::u32string read = decodeUtf8(body);
    if (read.size() > BrasslaneEventPing::kLoggedCharacters) {
        const std::string size = "... (" + std::to_string(body.size()) + " bytes)";
        if (!shown.ends_with(size) ||
            decodeUtf8(std::string_view(shown).substr(0, shown.size() - size.size())).size() != BrasslaneEventPing::kLoggedCharacters)
            fuzz::fail("a cut reply does not show its first characters and its size");
        return 0;
    }
    if (characters.size() != read.size())
        fuzz::fail("a short reply shows another number of characters");
    if (isValidUtf8(body) && std::none_of(read.begin(), read.end(), isControl) && shown != body)
        fuzz::fail("a short, clean reply shows other text");
    return 0;
}
