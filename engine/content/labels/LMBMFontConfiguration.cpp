#include "content/labels/LMBMFontConfiguration.h"

#include "director/LMConfiguration.h"
#include "files/LMFileFaultLog.h"
#include "files/LMFileUtils.h"
#include "nodes/lmClassName.h"

#include "Log.h"
#include "foundation/FileSystem.h"

#include <charconv>
#include <cinttypes>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

std::unordered_map<std::string, LMRef<LMBMFontConfiguration>>& configurationCache()
{
    static std::unordered_map<std::string, LMRef<LMBMFontConfiguration>> cache(3);
    return cache;
}

// The integer at the start of every piece after the line's first "=", in order; a piece that
// does not start with one ends the list, so callers see a short list for a broken line.
std::vector<int64_t> integerPieces(std::string_view line)
{
    std::vector<int64_t> values;
    size_t at = line.find('=');
    while (at != std::string_view::npos) {
        const char* begin = line.data() + at + 1;
        int64_t value = 0;
        if (std::from_chars(begin, line.data() + line.size(), value).ec != std::errc())
            break;
        values.push_back(value);
        at = line.find('=', at + 1);
    }
    return values;
}

bool fitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Refuses a broken line as a fault of the file, logged with (the start of) the line.
bool hasFields(const std::vector<int64_t>& values, size_t needed, std::string_view line, LMFileFaultLog& faults)
{
    bool ok = values.size() >= needed;
    for (size_t i = 0; ok && i < needed; ++i)
        ok = fitsInt32(values[i]);
    if (!ok && faults.shouldLog())
        LUMARALOG("LabelBMFont: ignoring a truncated or malformed line: %s", lmLoggable(line).c_str());
    return ok;
}

bool startsWith(std::string_view line, std::string_view prefix)
{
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
    auto configuration = LMRef<LMBMFontConfiguration>::adopt(new LMBMFontConfiguration);
    configuration->parseConfigContents(contents, fntFile, maxTextureSize);
    return configuration;
}

bool LMBMFontConfiguration::parseConfigFile(const std::string& fntFile)
{
    const std::string path = LMFileUtils::fullPathFromRelativePath(fntFile);
    std::string contents;
    LMAssert(readWholeFile(path, contents), "Lumara: Error parsing FNTfile: %s", "the file could not be opened");
    parseConfigContents(contents, path, LMConfiguration::sharedConfiguration()->maxTextureSize());
    return true;
}

void LMBMFontConfiguration::parseConfigContents(std::string_view contents, const std::string& fntFile,
                                                int64_t maxTextureSize)
{
    LMFileFaultLog faults("LabelBMFont");
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        parseLine(contents.substr(start, end - start), fntFile, maxTextureSize, faults);
        start = end + 1;
    }
}

// Prefixes are tested in this order: "chars c" before "char", "kernings" before "kerning".
void LMBMFontConfiguration::parseLine(std::string_view line, const std::string& fntFile, int64_t maxTextureSize,
                                      LMFileFaultLog& faults)
{
    if (startsWith(line, "info face"))
        return;
    if (startsWith(line, "common lineHeight"))
        parseCommonArguments(line, maxTextureSize, faults);
    else if (startsWith(line, "page id"))
        parseImageFileName(line, fntFile, faults);
    else if (startsWith(line, "chars c"))
        return;
    else if (startsWith(line, "char"))
        parseCharacterDefinition(line, faults);
    else if (startsWith(line, "kernings count"))
        return;
    else if (startsWith(line, "kerning first"))
        parseKerningEntry(line, faults);
}

// lineHeight, base, scaleW, scaleH, pages.
void LMBMFontConfiguration::parseCommonArguments(std::string_view line, int64_t maxTextureSize, LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 5, line, faults))
        return;
    if (values[0] < 0) {
        if (faults.shouldLog())
            LUMARALOG("LabelBMFont: ignoring a negative line height: %" PRId64, values[0]);
        return;
    }
    commonHeight_ = static_cast<uint64_t>(values[0]);
    LMAssert(values[2] <= maxTextureSize && values[3] <= maxTextureSize,
             "LMLabelBMFont: page can't be larger than supported");
    LMAssert(values[4] == 1, "LMBitfontAtlas: only supports 1 page");
}

void LMBMFontConfiguration::parseImageFileName(std::string_view line, const std::string& fntFile,
                                               LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 1, line, faults))
        return;
    LMAssert(values[0] == 0, "XXX: LabelBMFont only supports 1 page");
    const size_t open = line.find('"');
    const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    const std::string_view name = open == std::string_view::npos
                                      ? std::string_view()
                                      : line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    LMAssert(!name.empty(), "LabelBMFont file could not be found");
    atlasName_ = (std::filesystem::path(fntFile).parent_path() / name).string();
}

// id, x, y, width, height, xoffset, yoffset, xadvance.
void LMBMFontConfiguration::parseCharacterDefinition(std::string_view line, LMFileFaultLog& faults)
{
    const std::vector<int64_t> values = integerPieces(line);
    if (!hasFields(values, 8, line, faults))
        return;
    if (values[0] < 0) {
        if (faults.shouldLog())
            LUMARALOG("LabelBMFont: ignoring a negative character id: %" PRId64, values[0]);
        return;
    }
    LMAssert(values[0] < kLMBMFontMaxChars, "BitmpaFontAtlas: CharID bigger than supported");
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
    if (!hasFields(values, 3, line, faults))
        return;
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
    return lmFormat("<%s = %08" PRIXPTR " | Kernings:%zu | Image = %s>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), kerningDictionary_.size(), atlasName_.c_str());
}

LMBMFontConfiguration* lmBMFontConfigurationLoad(const std::string& fntFile)
{
    LMRef<LMBMFontConfiguration>& cached = configurationCache()[fntFile];
    if (!cached)
        cached = LMBMFontConfiguration::configurationWithFNTFile(fntFile);
    return cached.get();
}

void lmBMFontConfigurationPurge()
{
    configurationCache().clear();
}
