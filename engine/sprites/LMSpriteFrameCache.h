#pragma once
// The store of sprite frames by name: loads sprite sheets (property lists of format 0 to 3)
// and hands frames out by name or by one of their aliases.

#include "LMObject.h"
#include "LMSingleton.h"
#include "sprites/LMSpriteFrame.h"

#include <map>
#include <string>

class LMTexture2D;
class PropertyValue;

class LMSpriteFrameCache : public LMObject {
public:
    // Made on first call.
    static LMSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    // The loaders answer false (and log why) when the list cannot be read, is not a sprite
    // sheet (no frames, a format outside 0 to 3: nothing is added), or its texture cannot be
    // loaded; well-formed entries of a partly broken list are still added.
    bool addSpriteFramesWithDictionary(const PropertyValue& dictionary, LMTexture2D* texture);
    // The texture is "textureFileName" of the list's metadata (in the list's folder), else the
    // list's name with the extension "png".
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, LMTexture2D* texture);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    // Replaces a frame of that name.
    void addSpriteFrame(LMSpriteFrame* frame, const std::string& name);

    // By name, else by alias; null when neither is known.
    LMSpriteFrame* spriteFrameByName(const std::string& name) const;

    void removeSpriteFrames();
    // Drops the frames that only the cache holds.
    void removeUnusedSpriteFrames();
    // An alias removes the frame it names and the alias itself.
    void removeSpriteFrameByName(const std::string& name);
    // The frames the list names (aliases stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const PropertyValue& dictionary);
    void removeSpriteFramesFromTexture(const LMTexture2D* texture);

    std::string description() const override;

protected:
    LMSpriteFrameCache();
    ~LMSpriteFrameCache() override = default;

private:
    bool addSpriteFrames(const PropertyValue& dictionary, LMTexture2D* texture, const std::string& sheet);

    static LMSingleton<LMSpriteFrameCache> shared_;

    std::map<std::string, LMRef<LMSpriteFrame>> spriteFrames_;
    std::map<std::string, std::string> spriteFramesAliases_;
};
