/*
 * Parses fnt text into an LMBMFontConfiguration and keeps the fonts that parse in a cache keyed by
 * file name. The file is read whole, up to kLMBMFontFileMaxBytes, and split at newlines. parseLine
 * sends each line by its prefix to a parser, and each parser pulls the integer after every "="
 * with integerPieces. Broken lines are logged through one LMFileFaultLog per parse and skipped. A
 * refusal from the common or page line stops the parse, and the factory then gives null.
 * lmBMFontConfigurationLoad looks in the cache first and stores only fonts that were accepted.
 */
#include "content/labels/LMBMFontConfiguration.h"

#include "director/LMConfiguration.h"
#include "files/LMFileFaultLog.h"
#include "files/LMFileUtils.h"
#include "nodes/lmClassName.h"

#include "Log.h"
#include "foundation/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

// The map is a function-local static, so it is built on the first call rather than at static
// initialization; the 3 is only its initial bucket count.
std::unordered_map<std::string, LMRef<LMBMFontConfiguration>>& configurationCache()
{
    static std::unordered_map<std::string, LMRef<LMBMFontConfiguration>> cache(3);
    return cache;
}

// No line needs more fields than this: the rest of a line of millions of "=" is never looked at.
constexpr size_t kMostFieldsOfALine = 8;

// The integer at the start of `text` and of every piece after each `separator`, in order, at most
// kMostFieldsOfALine; a piece that does not start with one ends the list, so callers see a short
// list for a broken line.
std::vector<int64_t> leadingIntegers(std::string_view text, char separator)
{
    // Worked example: "5=7=9" with '=' reads 5, finds the '=' at 1 and moves to 2, reads 7, moves
    // to 4, reads 9, then find gives npos and the loop ends with {5, 7, 9}.
    std::vector<int64_t> values;
    size_t at = 0;
    while (at != std::string_view::npos && values.size() < kMostFieldsOfALine) {
        int64_t value = 0;
        // from_chars accepts no leading space or '+', and an empty piece fails too. A value beyond
        // int64 gives result_out_of_range. Each of these ends the list here.
        if (std::from_chars(text.data() + at, text.data() + text.size(), value).ec != std::errc())
            break;
        values.push_back(value);
        at = text.find(separator, at);
        if (at != std::string_view::npos)
            ++at;
    }
    return values;
}

// Where the text after the n-th `separator` starts; npos when there are fewer.
size_t afterNth(std::string_view text, char separator, int n)
{
    // Worked example: afterNth("a=b=c", '=', 2) finds '=' at 1 and moves to 2, then finds '=' at 3
    // and returns 4, where "c" starts. With n of 0 it returns 0.
    size_t at = 0;
    for (int i = 0; i < n && at != std::string_view::npos; ++i) {
        at = text.find(separator, at);
        if (at != std::string_view::npos)
            ++at;
    }
    return at;
}

// The integer after each "=" of a line.
std::vector<int64_t> integerPieces(std::string_view line)
{
    // Only the leading integer of each piece is read, and the text up to the next "=" is passed
    // over. So "char id=65 x=3" yields {65, 3}, and the key names play no part in the order of the
    // values.
    const size_t first = afterNth(line, '=', 1);
    return first == std::string_view::npos ? std::vector<int64_t>() : leadingIntegers(line.substr(first), '=');
}

bool fitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

bool isMetric(int64_t value)
{
    return value >= -kLMBMFontMaxMetric && value <= kLMBMFontMaxMetric;
}

// Refuses a broken line as a fault of the file, logged with (the start of) the line.
bool hasFields(const std::vector<int64_t>& values, size_t needed, std::string_view line, LMFileFaultLog& faults)
{
    // The size test must come first: the && stops before values.begin() + needed could point past
    // the end.
    const bool ok = values.size() >= needed && std::all_of(values.begin(), values.begin() + needed, fitsInt32);
    if (!ok && faults.shouldLog())
        LUMARALOG("LabelBMFont: ignoring a truncated or malformed line: %s", lmLoggable(line).c_str());
    return ok;
}

// Refuses a line whose values from `first` up to `needed` (checked by hasFields) leave the range.
bool hasMetrics(const std::vector<int64_t>& values, size_t first, size_t needed, std::string_view line,
                LMFileFaultLog& faults)
{
    // This indexes up to `needed` without a size check, so it must only be called after hasFields
    // has accepted the same `needed`.
    const bool ok = std::all_of(values.begin() + first, values.begin() + needed, isMetric);
    if (!ok && faults.shouldLog())
        LUMARALOG("LabelBMFont: ignoring a line with a value beyond %" PRId64 " pixels: %s", kLMBMFontMaxMetric,
                  lmLoggable(line).c_str());
    return ok;
}

bool startsWith(std::string_view line, std::string_view prefix)
{
    // substr clamps to the line's length, so a line shorter than the prefix just compares unequal.
    return line.substr(0, prefix.size()) == prefix;
}

} // namespace

LMRef<LMBMFontConfiguration> LMBMFontConfiguration::configurationWithFNTFile(const std::string& fntFile)
{
    return lmInit(new LMBMFontConfiguration,
                  [&](LMBMFontConfiguration& configuration) { return configuration.parseConfigFile(fntFile); });
}

LMRef<LMBMFontConfiguration> LMBMFontConfiguration::configurationWithContents(std::string_view contents,
                                                                             const std::string& fntFile,
                                                                             int64_t maxTextureSize)
{
    return lmInit(new LMBMFontConfiguration, [&](LMBMFontConfiguration& configuration) {
        return configuration.parseConfigContents(contents, fntFile, maxTextureSize);
    });
}

bool LMBMFontConfiguration::parseConfigFile(const std::string& fntFile)
{
    // The resolved path, not the name as given, is what parseConfigContents receives, so the page
    // image is looked up beside the file actually read.
    const std::string path = LMFileUtils::fullPathFromRelativePath(fntFile);
    std::string contents;
    std::string reason;
    if (!readWholeFile(path, contents, &reason, kLMBMFontFileMaxBytes)) {
        LUMARALOG("LabelBMFont: cannot read %s: %s", lmLoggablePath(path).c_str(), lmLoggable(reason).c_str());
        return false;
    }
    return parseConfigContents(contents, path, LMConfiguration::sharedConfiguration()->maxTextureSize());
}

bool LMBMFontConfiguration::parseConfigContents(std::string_view contents, const std::string& fntFile,
                                                int64_t maxTextureSize)
{
    LMFileFaultLog faults("LabelBMFont");
    Refusal refusal = nullptr;
    // The loop stops at the first refusal. A final line without a newline ends at contents.size().
    // A trailing newline leaves start equal to the size, so no empty line is parsed.
    for (size_t start = 0; !refusal && start < contents.size();) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        refusal = parseLine(contents.substr(start, end - start), fntFile, maxTextureSize, faults);
        start = end + 1;
    }
    // The page check waits until every line is read, because the page line may stand anywhere in
    // the file.
    if (!refusal && atlasName_.empty())
        refusal = "it has no page line";
    if (refusal)
        LUMARALOG("LabelBMFont: cannot use %s: %s", lmLoggablePath(fntFile).c_str(), refusal);
    return !refusal;
}

// Prefixes are tested in this order: "chars c" before "char", "kernings" before "kerning". The
// "info face" line is ignored, as lines of any other prefix are.
LMBMFontConfiguration::Refusal LMBMFontConfiguration::parseLine(std::string_view line, const std::string& fntFile,
                                                                int64_t maxTextureSize, LMFileFaultLog& faults)
{
    if (startsWith(line, "common lineHeight"))
        return parseCommonArguments(line, maxTextureSize, faults);
    else if (startsWith(line, "page id"))
        return parseImageFileName(line, fntFile, faults);
    else if (startsWith(line, "chars c"))
        return nullptr;
    else if (startsWith(line, "char"))
        parseCharacterDefinition(line, faults);
    else if (startsWith(line, "kernings count"))
        return nullptr;
    else if (startsWith(line, "kerning first"))
        parseKerningEntry(line, faults);
    // Character and kerning lines never refuse the font; only the common and page lines can.
    return nullptr;
}

// "padding=1,2,3,4" is the tenth field of the info line as the font tools write it.
void LMBMFontConfiguration::parseInfoArguments(std::string_view line, LMFileFaultLog& faults)
{
    const size_t start = afterNth(line, '=', 10);
    if (start == std::string_view::npos)
        return;
    // Given "1,2,3,4 spacing=0,0", this yields {1, 2, 3, 4}: from_chars stops at the space, and
    // the ',' inside the spacing value is a fifth piece that fails to parse.
    const std::vector<int64_t> values = leadingIntegers(line.substr(start), ',');
    if (!hasFields(values, 4, line, faults) || !hasMetrics(values, 0, 4, line, faults))
        return;
    padding_.top = static_cast<int32_t>(values[0]);
    padding_.right = static_cast<int32_t>(values[1]);
    padding_.bottom = static_cast<int32_t>(values[2]);
    padding_.left = static_cast<int32_t>(values[3]);
}

// lineHeight, base, scaleW, scaleH, pages.
LMBMFontConfiguration::Refusal LMBMFontConfiguration::parseCommonArguments(std::string_view line,
                                                                           int64_t maxTextureSize,
                                                                           LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 5, line, faults))
        return nullptr;
    // These refusals come before the metric check. A common line with too few fields is only
    // skipped, which leaves commonHeight_ at 0.
    if (values[2] > maxTextureSize || values[3] > maxTextureSize)
        return "its page is larger than the largest texture";
    if (values[4] != 1)
        return "it must have exactly one page";
    // Only the line height is range-checked here. base and the scales are held only to int32 and
    // to the texture limit.
    if (!hasMetrics(values, 0, 1, line, faults))
        return nullptr;
    // A negative height passes hasMetrics but cannot go into the unsigned commonHeight_.
    if (values[0] < 0) {
        if (faults.shouldLog())
            LUMARALOG("LabelBMFont: ignoring a negative line height: %" PRId64, values[0]);
        return nullptr;
    }
    commonHeight_ = static_cast<uint64_t>(values[0]);
    return nullptr;
}

LMBMFontConfiguration::Refusal LMBMFontConfiguration::parseImageFileName(std::string_view line,
                                                                         const std::string& fntFile,
                                                                         LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 1, line, faults))
        return nullptr;
    if (values[0] != 0)
        return "only page 0 is supported";
    // The name is the text between the first two quotes. Without a closing quote, npos takes the
    // rest of the line. For example, file="font.png" in "fonts/a.fnt" gives "fonts/font.png". A
    // later page line replaces an earlier one.
    const size_t open = line.find('"');
    const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    const std::string_view name = open == std::string_view::npos
                                      ? std::string_view()
                                      : line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    if (name.empty())
        return "its page names no image file";
    atlasName_ = (std::filesystem::path(fntFile).parent_path() / name).string();
    return nullptr;
}

// id, x, y, width, height, xoffset, yoffset, xadvance.
void LMBMFontConfiguration::parseCharacterDefinition(std::string_view line, LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    // Fields 5 to 7 (offsets and advance) are range-checked; the rect's x, y, width and height are
    // only held to int32. A repeated id overwrites the earlier definition.
    if (!hasFields(values, 8, line, faults) || !hasMetrics(values, 5, 8, line, faults))
        return;
    if (values[0] < 0 || values[0] >= kLMBMFontMaxChars) {
        if (faults.shouldLog())
            LUMARALOG("LabelBMFont: ignoring a character id outside 0 to %" PRIu32 ": %" PRId64,
                      kLMBMFontMaxChars - 1, values[0]);
        return;
    }
    lmBMFontDef& definition = BMFontArray_[values[0]];
    definition.charID = static_cast<uint32_t>(values[0]);
    definition.rect = RectMake(static_cast<double>(values[1]), static_cast<double>(values[2]),
                               static_cast<double>(values[3]), static_cast<double>(values[4]));
    definition.xOffset = static_cast<int32_t>(values[5]);
    definition.yOffset = static_cast<int32_t>(values[6]);
    definition.xAdvance = static_cast<int32_t>(values[7]);
}

void LMBMFontConfiguration::parseKerningEntry(std::string_view line, LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 3, line, faults) || !hasMetrics(values, 2, 3, line, faults))
        return;
    // Worked example: first 65 and second 86 give (65 << 16) | 86 = 4259926. A repeated pair keeps
    // the last amount read. kerningAmount must build the key the same way.
    const uint32_t key = (static_cast<uint32_t>(values[0]) << 16) | (static_cast<uint32_t>(values[1]) & 0xFFFF);
    kerningDictionary_[key] = static_cast<int32_t>(values[2]);
}

int32_t LMBMFontConfiguration::kerningAmount(uint32_t first, uint32_t second) const
{
    const auto found = kerningDictionary_.find((first << 16) | (second & 0xFFFF));
    return found == kerningDictionary_.end() ? 0 : found->second;
}

std::string LMBMFontConfiguration::description() const
{
    // PRIXPTR prints the object's address in uppercase hex, padded to at least 8 digits.
    return lmFormat("<%s = %08" PRIXPTR " | Kernings:%zu | Image = %s>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), kerningDictionary_.size(), atlasName_.c_str());
}

// A font that was refused is not cached: the next label asks again, and says why again.
LMBMFontConfiguration* lmBMFontConfigurationLoad(const std::string& fntFile)
{
    // The returned pointer is owned by the cache entry. After lmBMFontConfigurationPurge only
    // callers that hold their own LMRef keep the font alive.
    auto& cache = configurationCache();
    if (const auto found = cache.find(fntFile); found != cache.end())
        return found->second.get();
    LMRef<LMBMFontConfiguration> configuration = LMBMFontConfiguration::configurationWithFNTFile(fntFile);
    if (!configuration)
        return nullptr;
    // The find above missed, so emplace inserts, and its iterator gives the stored copy's pointer.
    return cache.emplace(fntFile, std::move(configuration)).first->second.get();
}

void lmBMFontConfigurationPurge()
{
    configurationCache().clear();
}
