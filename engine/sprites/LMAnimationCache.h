#pragma once
// The store of animations by name.

#include "LMObject.h"
#include "LMSingleton.h"
#include "sprites/LMAnimation.h"

#include <map>
#include <string>

class LMAnimationCache : public LMObject {
public:
    // Made on first call.
    static LMAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    // Replaces an animation of that name.
    void addAnimation(LMAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    // Null when unknown.
    LMAnimation* animationByName(const std::string& name) const;

    std::string description() const override;

protected:
    LMAnimationCache();
    ~LMAnimationCache() override = default;

private:
    static LMSingleton<LMAnimationCache> shared_;

    std::map<std::string, LMRef<LMAnimation>> animations_;
};
