#include "sprites/LMAnimationCache.h"

#include "nodes/lmClassName.h"

#include "Log.h"

#include <cstdint>
#include <utility>

LMAnimationCache* LMAnimationCache::shared_ = nullptr;

LMAnimationCache* LMAnimationCache::sharedAnimationCache()
{
    if (!shared_)
        new LMAnimationCache;
    return shared_;
}

void LMAnimationCache::purgeSharedAnimationCache()
{
    if (LMAnimationCache* cache = std::exchange(shared_, nullptr))
        cache->release();
}

LMAnimationCache::LMAnimationCache()
{
    LMAssert(shared_ == nullptr, "%s", kSecondSingletonText);
    shared_ = this;
}

LMAnimationCache::~LMAnimationCache()
{
    if (shared_ == this)
        shared_ = nullptr;
}

void LMAnimationCache::addAnimation(LMAnimation* animation, const std::string& name)
{
    animations_[name] = LMRef<LMAnimation>(animation);
}

void LMAnimationCache::removeAnimationByName(const std::string& name)
{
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
