// Bitmap-font descriptions from arbitrary bytes: the input is parsed as an fnt file's text (no
// file, no GL). A font is either refused or holds its metrics within the range the label's sums
// are safe for; an assertion is a finding, as no file reaches one.
#include "FuzzSupport.h"

#include "content/labels/LMBMFontConfiguration.h"

#include <cstdint>
#include <string_view>

namespace {

bool isMetric(int64_t value)
{
    return value >= -kLMBMFontMaxMetric && value <= kLMBMFontMaxMetric;
}

void checkMetrics(const LMBMFontConfiguration& font)
{
    if (font.commonHeight() > static_cast<uint64_t>(kLMBMFontMaxMetric) || !isMetric(font.kerningAmount('A', 'V')))
        fuzz::fail("line height or kerning out of range");
    const lmBMFontPadding& padding = font.padding();
    if (!isMetric(padding.left) || !isMetric(padding.top) || !isMetric(padding.right) || !isMetric(padding.bottom))
        fuzz::fail("padding out of range");
    for (uint32_t code = 0; code < kLMBMFontMaxChars; ++code) {
        const lmBMFontDef& d = font.definition(code);
        if (!isMetric(d.xOffset) || !isMetric(d.yOffset) || !isMetric(d.xAdvance))
            fuzz::fail("character metrics out of range");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LMRef<LMBMFontConfiguration> font = LMBMFontConfiguration::configurationWithContents(text, "fonts/font.fnt", 2048);
    if (font)
        checkMetrics(*font);
    return 0;
}
