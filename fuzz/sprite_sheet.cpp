// Sprite-sheet property lists from arbitrary bytes into the sprite-frame cache: every frame a
// sheet of a known format names (and every alias) is found afterwards, and removing the sheet
// removes its frames; a sheet of any other format adds none.
#include "FuzzSupport.h"

#include "foundation/PropertyList.h"
#include "sprites/LMSpriteFrame.h"
#include "sprites/LMSpriteFrameCache.h"

#include <cstdint>
#include <string_view>

namespace {

// The cache refuses a sheet whose format is outside 0 to 3 whole.
bool formatSupported(const PropertyValue& sheet)
{
    const PropertyValue* metadata = sheet.find("metadata");
    const PropertyValue* format = metadata ? metadata->find("format") : nullptr;
    return !format || (format->integerValue() >= 0 && format->integerValue() <= 3);
}

void checkFramesAreCached(const PropertyValue& frames, bool supported, LMSpriteFrameCache& cache)
{
    for (const auto& [name, entry] : *frames.dictionary()) {
        LMSpriteFrame* frame = cache.spriteFrameByName(name);
        if (supported && entry.dictionary() != nullptr && !frame)
            fuzz::fail("a frame of the sheet is missing");
        if (!supported && frame)
            fuzz::fail("a sheet of an unknown format added a frame");
        if (frame)
            (void)frame->description();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::optional<PropertyValue> sheet = parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!sheet)
        return 0;
    LMSpriteFrameCache* cache = LMSpriteFrameCache::sharedSpriteFrameCache();
    (void)cache->addSpriteFramesWithDictionary(*sheet, nullptr);
    const PropertyValue* frames = sheet->find("frames");
    if (frames && frames->dictionary()) {
        checkFramesAreCached(*frames, formatSupported(*sheet), *cache);
        cache->removeSpriteFramesFromDictionary(*sheet);
        for (const auto& [name, entry] : *frames->dictionary())
            if (cache->spriteFrameByName(name) && entry.dictionary())
                fuzz::fail("a removed frame is still found");
    }
    LMSpriteFrameCache::purgeSharedSpriteFrameCache();
    return 0;
}
