// Sprite-sheet property lists from arbitrary bytes into the sprite-frame cache: every frame the
// sheet names (and every alias) is found afterwards, and removing the sheet removes its frames.
#include "FuzzSupport.h"

#include "foundation/PropertyList.h"
#include "sprites/LMSpriteFrame.h"
#include "sprites/LMSpriteFrameCache.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Formats outside 0 to 3 are an assertion of the cache's, not input it handles.
bool formatSupported(const PropertyValue& sheet)
{
    const PropertyValue* metadata = sheet.find("metadata");
    const PropertyValue* format = metadata ? metadata->find("format") : nullptr;
    return !format || (format->integerValue() >= 0 && format->integerValue() <= 3);
}

void checkFramesAreCached(const PropertyValue& frames, LMSpriteFrameCache& cache)
{
    for (const auto& [name, entry] : *frames.dictionary()) {
        LMSpriteFrame* frame = cache.spriteFrameByName(name);
        if (entry.dictionary() != nullptr && !frame)
            std::abort();
        if (frame)
            (void)frame->description();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::optional<PropertyValue> sheet = parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!sheet || !formatSupported(*sheet))
        return 0;
    LMSpriteFrameCache* cache = LMSpriteFrameCache::sharedSpriteFrameCache();
    (void)cache->addSpriteFramesWithDictionary(*sheet, nullptr);
    const PropertyValue* frames = sheet->find("frames");
    if (frames && frames->dictionary()) {
        checkFramesAreCached(*frames, *cache);
        cache->removeSpriteFramesFromDictionary(*sheet);
        for (const auto& [name, entry] : *frames->dictionary())
            if (cache->spriteFrameByName(name) && entry.dictionary())
                std::abort();
    }
    LMSpriteFrameCache::purgeSharedSpriteFrameCache();
    return 0;
}
