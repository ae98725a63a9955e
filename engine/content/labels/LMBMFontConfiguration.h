#pragma once
// A bitmap font as read from an fnt text file: up to 2048 character definitions indexed by
// character code, the line height, the one page's image and the kerning pairs. Labels share
// configurations through a cache by file name (lmBMFontConfigurationLoad).

#include "LMObject.h"
#include "Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class LMFileFaultLog;

inline constexpr uint32_t kLMBMFontMaxChars = 2048;
// A font file is 2048 character lines of about 120 bytes and its kerning pairs, some 45 bytes
// each: this holds every character and over 150 000 pairs, more than any real font kerns.
inline constexpr size_t kLMBMFontFileMaxBytes = size_t{8} << 20;
// Offsets, advances, kerning, padding and line height are pixels on the font's one page, no
// larger than the GL's largest texture (16384 or 32768 today): a line with a value beyond this is
// ignored, so that the label's 64-bit sums of them cannot overflow for any string that fits in
// memory.
inline constexpr int64_t kLMBMFontMaxMetric = int64_t{1} << 16;

// One character's cell in the font image (pixels) and how it sits on the line.
struct lmBMFontDef {
    uint32_t charID = 0;
    Rect rect;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

struct lmBMFontPadding {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class LMBMFontConfiguration : public LMObject {
public:
    // Reads and parses the file at once; pages are limited to the GL's maximum texture size. A
    // font that cannot be used (unreadable, several or oversize pages, no page image) gives null,
    // with the reason logged.
    static LMRef<LMBMFontConfiguration> configurationWithFNTFile(const std::string& fntFile);
    // Parses text as the contents of `fntFile` (the image is looked up beside it); the file
    // readers and the fuzzer come through here. Null as above.
    static LMRef<LMBMFontConfiguration> configurationWithContents(std::string_view contents,
                                                                  const std::string& fntFile,
                                                                  int64_t maxTextureSize);

    // Characters absent from the file have all-zero definitions.
    const lmBMFontDef& definition(uint32_t code) const { return BMFontArray_[code]; }
    uint64_t commonHeight() const { return commonHeight_; }
    // Zero: no reader fills it in (see parseInfoArguments).
    const lmBMFontPadding& padding() const { return padding_; }
    const std::string& atlasName() const { return atlasName_; }
    // 0 when the pair has no entry.
    int32_t kerningAmount(uint32_t first, uint32_t second) const;
    size_t kerningCount() const { return kerningDictionary_.size(); }

    std::string description() const override;

    // Reads the padding from an "info face" line: the piece after its tenth "=" split at ","
    // into top, right, bottom and left (a line without one leaves it as it is). Reading a file
    // ignores the info line, whose fields do not always stand in the same places (without
    // "unicode=" the padding is the ninth), so nothing calls this while a file is read.
    void parseInfoArguments(std::string_view line, LMFileFaultLog& faults);

protected:
    LMBMFontConfiguration() = default;

private:
    // Why a font cannot be used; null for none.
    using Refusal = const char*;

    bool parseConfigFile(const std::string& fntFile);
    bool parseConfigContents(std::string_view contents, const std::string& fntFile, int64_t maxTextureSize);
    // The line parsers log the faults of one file through `faults` and skip the broken line; a
    // line that makes the whole font unusable answers the refusal instead.
    Refusal parseLine(std::string_view line, const std::string& fntFile, int64_t maxTextureSize, LMFileFaultLog& faults);
    Refusal parseCommonArguments(std::string_view line, int64_t maxTextureSize, LMFileFaultLog& faults);
    Refusal parseImageFileName(std::string_view line, const std::string& fntFile, LMFileFaultLog& faults);
    void parseCharacterDefinition(std::string_view line, LMFileFaultLog& faults);
    void parseKerningEntry(std::string_view line, LMFileFaultLog& faults);

    std::array<lmBMFontDef, kLMBMFontMaxChars> BMFontArray_{};
    uint64_t commonHeight_ = 0;
    lmBMFontPadding padding_;
    std::string atlasName_;
    // Key: (first << 16) | (second & 0xFFFF).
    std::unordered_map<uint32_t, int32_t> kerningDictionary_;
};

// The cached configuration of the file, parsed on first use; null, and not cached, for a font that
// cannot be used.
LMBMFontConfiguration* lmBMFontConfigurationLoad(const std::string& fntFile);
// Empties the cache (the labels keep their own configurations).
void lmBMFontConfigurationPurge();
