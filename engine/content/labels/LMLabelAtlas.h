#pragma once
// A label drawn from a character-map image: a grid of equal cells holding consecutive
// character codes from `startCharMap`, row by row from the top-left, one quad per character.

#include "nodes/LMAtlasNode.h"
#include "support/LMProtocols.h"

#include <cstdint>
#include <string>

class LMLabelAtlas : public LMAtlasNode, public LMLabelProtocol {
public:
    // Cell size in points. Null when the image cannot be loaded.
    static LMRef<LMLabelAtlas> labelWithString(const std::string& text, const std::string& charMapFile,
                                               uint64_t itemWidth, uint64_t itemHeight, uint8_t startCharMap);
    virtual bool initWithString(const std::string& text, const std::string& charMapFile, uint64_t itemWidth,
                                uint64_t itemHeight, uint8_t startCharMap);

    std::string string() const override { return string_; }
    // Grows the atlas when the string is longer than its capacity.
    void setString(const std::string& text) override;
    void setCString(const char* text) override { setString(text); }

    // Characters are single-byte codes (the string's UTF-8 bytes).
    void updateAtlasValues() override;

protected:
    LMLabelAtlas() = default;

private:
    std::string string_;
    uint8_t mapStartChar_ = 0;
};
