/*
 * Keeps animations under string names in one process-wide cache, made on first request through
 * LMSingleton and handed back to it by purge. Entries hold references, so a stored animation lives
 * at least as long as its entry.
 */
#include "sprites/LMAnimationCache.h"

#include "nodes/lmClassName.h"

#include "Log.h"

#include <cstdint>
#include <utility>

constinit LMSingleton<LMAnimationCache> LMAnimationCache::shared_;

LMAnimationCache* LMAnimationCache::sharedAnimationCache()
{
    return shared_.instance([] { return LMRef<LMAnimationCache>::adopt(new LMAnimationCache); });
}

void LMAnimationCache::purgeSharedAnimationCache()
{
    shared_.purge();
}

LMAnimationCache::LMAnimationCache()
{
    shared_.refuseSecond();
}

void LMAnimationCache::addAnimation(LMAnimation* animation, const std::string& name)
{
    // operator[] makes an empty entry for a new name, and the assignment replaces any earlier
    // animation under that name, dropping the cache's hold on it.
    animations_[name] = LMRef<LMAnimation>(animation);
}

void LMAnimationCache::removeAnimationByName(const std::string& name)
{
    // Erasing an unknown name changes nothing.
    animations_.erase(name);
}

LMAnimation* LMAnimationCache::animationByName(const std::string& name) const
{
    auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second.get();
}

std::string LMAnimationCache::description() const
{
    return lmFormat("<%s = %08X | num of animations =  %i>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(animations_.size()));
}
