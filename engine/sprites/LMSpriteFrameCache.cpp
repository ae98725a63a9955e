/*
 * Loads sprite-sheet property lists into a name-to-frame map and a separate alias-to-name map,
 * both owned by one shared cache. Each file loader reads the list, resolves or loads a texture,
 * and hands the dictionary to addSpriteFrames. That method checks the "frames" dictionary and the
 * format, then builds each frame with frameFromDictionary. Lookups try the frame map first and the
 * alias map second. Removal works on names, aliases, whole lists or a texture pointer.
 */
#include "sprites/LMSpriteFrameCache.h"

#include "files/LMFileFaultLog.h"
#include "files/LMFileUtils.h"
#include "nodes/lmClassName.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "foundation/PropertyList.h"
#include "foundation/PropertyValue.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The sheet named in log lines when the caller gave the dictionary, not the file.
constexpr const char* kGivenSheet = "the property list";

// The numbers of a brace-notation string such as "{{1,2},{3,4}}", in order. Anything that is
// not a well-formed list of exactly `count` numbers answers zeros, as the platform's parsers do.
std::vector<double> braceNumbers(const PropertyValue* value, size_t count)
{
    // Braces, commas and spaces are skipped, and each remaining run is read by strtod.
    // "{{1,2},{3,4}}" yields 1, 2, 3, 4. A character strtod cannot start a number at ends the
    // scan.
    std::vector<double> numbers;
    const std::string* text = value ? value->string() : nullptr;
    if (text) {
        const char* p = text->c_str();
        while (*p) {
            if (*p == '{' || *p == '}' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
                ++p;
                continue;
            }
            char* end = nullptr;
            const double n = std::strtod(p, &end);
            if (end == p)
                break;
            numbers.push_back(n);
            p = end;
        }
    }
    // A missing value, a non-string value, or a wrong count such as "{1,2,3}" when 4 are expected
    // all give `count` zeros, so callers can index without checks.
    if (numbers.size() != count)
        numbers.assign(count, 0);
    return numbers;
}

Rect rectFromString(const PropertyValue* value)
{
    const std::vector<double> n = braceNumbers(value, 4);
    return RectMake(n[0], n[1], n[2], n[3]);
}

Point pointFromString(const PropertyValue* value)
{
    const std::vector<double> n = braceNumbers(value, 2);
    return PointMake(n[0], n[1]);
}

Size sizeFromString(const PropertyValue* value)
{
    const std::vector<double> n = braceNumbers(value, 2);
    return SizeMake(n[0], n[1]);
}

// An absent key reads as 0.
double number(const PropertyValue& d, const char* key)
{
    const PropertyValue* v = d.find(key);
    return v ? v->doubleValue() : 0;
}

bool flag(const PropertyValue& d, const char* key)
{
    // An absent key reads as false.
    const PropertyValue* v = d.find(key);
    return v && v->boolValue();
}

LMRef<LMSpriteFrame> frameFromDictionary(const PropertyValue& d, int64_t format, LMTexture2D* texture)
{
    // Format 0 keeps plain numeric keys. The untrimmed size drops its fraction and sign, so an
    // originalWidth of -12.7 becomes 12.
    if (format == 0) {
        const Rect rect = RectMake(number(d, "x"), number(d, "y"), number(d, "width"), number(d, "height"));
        const Point offset = PointMake(number(d, "offsetX"), number(d, "offsetY"));
        const Size original = SizeMake(std::abs(std::trunc(number(d, "originalWidth"))),
                                       std::abs(std::trunc(number(d, "originalHeight"))));
        return LMSpriteFrame::frameWithTexture(texture, rect, false, offset, original);
    }
    // Only format 2 reads "rotated", so format 1 frames are never rotated.
    if (format == 1 || format == 2) {
        const bool rotated = format == 2 && flag(d, "rotated");
        return LMSpriteFrame::frameWithTexture(texture, rectFromString(d.find("frame")), rotated,
                                               pointFromString(d.find("offset")), sizeFromString(d.find("sourceSize")));
    }
    // Format 3 takes the origin from "textureRect" but the size from "spriteSize".
    const Rect textureRect = rectFromString(d.find("textureRect"));
    const Rect rect{textureRect.origin, sizeFromString(d.find("spriteSize"))};
    return LMSpriteFrame::frameWithTexture(texture, rect, flag(d, "textureRotated"),
                                           pointFromString(d.find("spriteOffset")),
                                           sizeFromString(d.find("spriteSourceSize")));
}

const PropertyValue::Dictionary* framesOf(const PropertyValue& dictionary)
{
    const PropertyValue* frames = dictionary.find("frames");
    return frames ? frames->dictionary() : nullptr;
}

std::string loggableSheetPath(const std::string& plist)
{
    return lmLoggablePath(LMFileUtils::fullPathFromRelativePath(plist));
}

std::optional<PropertyValue> readSheet(const std::string& plist)
{
    const std::string path = LMFileUtils::fullPathFromRelativePath(plist);
    std::string error;
    std::optional<PropertyValue> sheet = readPropertyListFile(path, &error);
    if (!sheet)
        LUMARALOG("LMSpriteFrameCache: cannot read %s: %s", lmLoggablePath(path).c_str(),
                  lmLoggable(error).c_str());
    return sheet;
}

// "textureFileName" from the metadata in the list's folder, else the list's name with "png".
std::string textureFileFor(const std::string& plist, const PropertyValue& sheet)
{
    const PropertyValue* metadata = sheet.find("metadata");
    const PropertyValue* name = metadata ? metadata->find("textureFileName") : nullptr;
    const size_t slash = plist.find_last_of('/');
    // A sheet at "sheets/hero.plist" naming "hero.png" yields "sheets/hero.png". A name without a
    // folder uses the list's own folder.
    if (name && name->string() && !name->string()->empty())
        return (slash == std::string::npos ? "" : plist.substr(0, slash + 1)) + *name->string();
    const size_t dot = plist.find_last_of('.');
    // A dot counts as an extension only after the last slash: "a.b/sheet" has none and becomes
    // "a.b/sheet.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

} // namespace

constinit LMSingleton<LMSpriteFrameCache> LMSpriteFrameCache::shared_;

LMSpriteFrameCache* LMSpriteFrameCache::sharedSpriteFrameCache()
{
    return shared_.instance([] { return LMRef<LMSpriteFrameCache>::adopt(new LMSpriteFrameCache); });
}

void LMSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    shared_.purge();
}

LMSpriteFrameCache::LMSpriteFrameCache()
{
    // Runs inside the one construction that sharedSpriteFrameCache's factory performs.
    shared_.refuseSecond();
}

// --- Adding -------------------------------------------------------------------------------------

bool LMSpriteFrameCache::addSpriteFramesWithDictionary(const PropertyValue& dictionary, LMTexture2D* texture)
{
    return addSpriteFrames(dictionary, texture, kGivenSheet);
}

// `sheet` names the list in log lines, escaped already.
bool LMSpriteFrameCache::addSpriteFrames(const PropertyValue& dictionary, LMTexture2D* texture,
                                         const std::string& sheet)
{
    // Without a "frames" dictionary nothing is added.
    const PropertyValue::Dictionary* frames = framesOf(dictionary);
    if (!frames) {
        LUMARALOG("LMSpriteFrameCache: %s has no \"frames\" dictionary", sheet.c_str());
        return false;
    }
    const PropertyValue* metadata = dictionary.find("metadata");
    const PropertyValue* formatValue = metadata ? metadata->find("format") : nullptr;
    // A missing "metadata" or "format" key means format 0.
    const int64_t format = formatValue ? formatValue->integerValue() : 0;
    // The format check runs before the loop, so an unknown format adds no frame at all.
    if (format < 0 || format > 3) {
        LUMARALOG("LMSpriteFrameCache: %s has format %" PRId64 ", not one of 0 to 3; no frames added", sheet.c_str(),
                  format);
        return false;
    }

    bool allRead = true;
    LMFileFaultLog faults("LMSpriteFrameCache");
    for (const auto& [name, entry] : *frames) {
        // A bad entry is skipped and makes the call answer false, but the rest of the sheet is
        // still loaded. Whether a line is logged is left to faults.shouldLog().
        if (!entry.dictionary()) {
            if (faults.shouldLog())
                LUMARALOG("LMSpriteFrameCache: %s: frame \"%s\" is not a dictionary; skipped", sheet.c_str(),
                          lmLoggable(name).c_str());
            allRead = false;
            continue;
        }
        // Only format 3 lists aliases, and each one maps to this entry's name. Non-string aliases
        // are ignored. A later alias with the same text points to the later frame.
        if (format == 3) {
            const PropertyValue* aliases = entry.find("aliases");
            if (aliases && aliases->array()) {
                for (const PropertyValue& alias : *aliases->array()) {
                    if (alias.string())
                        spriteFramesAliases_[*alias.string()] = name;
                }
            }
        }
        // An existing frame of the same name, from this sheet or an earlier one, is replaced.
        spriteFrames_[name] = frameFromDictionary(entry, format, texture);
    }
    return allRead;
}

bool LMSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    // An unreadable list was already logged by readSheet.
    std::optional<PropertyValue> sheet = readSheet(plist);
    if (!sheet)
        return false;
    const std::string textureFile = textureFileFor(plist, *sheet);
    // The texture is resolved only after the list has been read, because its file name may come
    // from the list's metadata.
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(textureFile);
    if (!texture) {
        LUMARALOG("LMSpriteFrameCache: couldn't load texture %s", lmLoggablePath(textureFile).c_str());
        return false;
    }
    return addSpriteFrames(*sheet, texture.get(), loggableSheetPath(plist));
}

bool LMSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, LMTexture2D* texture)
{
    std::optional<PropertyValue> sheet = readSheet(plist);
    // The given texture is passed through unchecked.
    return sheet && addSpriteFrames(*sheet, texture, loggableSheetPath(plist));
}

bool LMSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    // Here the texture is loaded before the list is read, so a bad texture stops the call without
    // touching the list.
    LMAssert(!textureFileName.empty(), "Invalid texture file name");
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (!texture) {
        LUMARALOG("LMSpriteFrameCache: couldn't load texture %s", lmLoggablePath(textureFileName).c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture.get());
}

void LMSpriteFrameCache::addSpriteFrame(LMSpriteFrame* frame, const std::string& name)
{
    spriteFrames_[name] = LMRef<LMSpriteFrame>(frame);
}

// --- Looking up ---------------------------------------------------------------------------------

LMSpriteFrame* LMSpriteFrameCache::spriteFrameByName(const std::string& name) const
{
    // A real frame name wins over an alias spelled the same way.
    auto found = spriteFrames_.find(name);
    if (found == spriteFrames_.end()) {
        auto alias = spriteFramesAliases_.find(name);
        if (alias == spriteFramesAliases_.end())
            return nullptr;
        found = spriteFrames_.find(alias->second);
        // An alias whose frame has since been removed answers null.
        if (found == spriteFrames_.end())
            return nullptr;
    }
    return found->second.get();
}

// --- Removing -----------------------------------------------------------------------------------

void LMSpriteFrameCache::removeSpriteFrames()
{
    spriteFrames_.clear();
    spriteFramesAliases_.clear();
}

void LMSpriteFrameCache::removeUnusedSpriteFrames()
{
    // A retain count of 1 means only this map holds the frame. Aliases of dropped frames stay in
    // their map, and lookups through them then answer null.
    std::erase_if(spriteFrames_, [](const auto& entry) { return entry.second->retainCount() == 1; });
}

void LMSpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    // The alias map is checked first. A string that is both an alias and a frame name removes the
    // aliased frame and leaves the same-named frame.
    auto alias = spriteFramesAliases_.find(name);
    if (alias != spriteFramesAliases_.end()) {
        spriteFrames_.erase(alias->second);
        spriteFramesAliases_.erase(alias);
        return;
    }
    spriteFrames_.erase(name);
}

void LMSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    // An unreadable list removes nothing.
    if (std::optional<PropertyValue> sheet = readSheet(plist))
        removeSpriteFramesFromDictionary(*sheet);
}

void LMSpriteFrameCache::removeSpriteFramesFromDictionary(const PropertyValue& dictionary)
{
    const PropertyValue::Dictionary* frames = framesOf(dictionary);
    if (!frames)
        return;
    for (const auto& [name, entry] : *frames)
        spriteFrames_.erase(name);
}

void LMSpriteFrameCache::removeSpriteFramesFromTexture(const LMTexture2D* texture)
{
    // Frames match by texture pointer identity.
    std::erase_if(spriteFrames_, [texture](const auto& entry) { return entry.second->texture() == texture; });
}

std::string LMSpriteFrameCache::description() const
{
    return lmFormat("<%s = %08X | num of sprite frames =  %i>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(spriteFrames_.size()));
}
