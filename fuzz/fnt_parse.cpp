// Bitmap-font descriptions from arbitrary bytes: the input is parsed as an fnt file's text (no
// file, no GL). The parser's own assertions (several pages, oversize pages, character codes
// above 2047) are expected; anything else that goes wrong is a finding.
#include "FuzzSupport.h"

#include "content/labels/LMBMFontConfiguration.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    fuzz::throwOnAssertions();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(text, "fonts/font.fnt", 2048);
        int64_t sum = font->kerningAmount('A', 'V');
        for (uint32_t code = 0; code < kLMBMFontMaxChars; ++code)
            sum += font->definition(code).xAdvance;
        (void)sum;
    } catch (const fuzz::Assertion&) {
    }
    return 0;
}
