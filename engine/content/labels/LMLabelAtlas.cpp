/*
 * Builds atlas labels. initWithString sets up a tile atlas sized for the text. setString then
 * stores the text, fills one quad per byte through updateAtlasValues and sizes the node to the
 * string.
 */
#include "content/labels/LMLabelAtlas.h"

LMRef<LMLabelAtlas> LMLabelAtlas::labelWithString(const std::string& text, const std::string& charMapFile,
                                                  uint64_t itemWidth, uint64_t itemHeight, uint8_t startCharMap)
{
    return lmInit(new LMLabelAtlas, [&](LMLabelAtlas& label) {
        return label.initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool LMLabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, uint64_t itemWidth,
                                  uint64_t itemHeight, uint8_t startCharMap)
{
    // The atlas starts with room for exactly the initial text's length. Longer strings later grow
    // it in setString.
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, text.size()))
        return false;
    mapStartChar_ = startCharMap;
    setString(text);
    return true;
}

void LMLabelAtlas::setString(const std::string& text)
{
    // Capacity only ever grows. A shorter string keeps the larger atlas, and quadsToDraw_ limits
    // drawing to the current length.
    if (textureAtlas_->capacity() < text.size())
        textureAtlas_->resizeCapacity(text.size());
    string_ = text;
    updateAtlasValues();
    // The width is one cell per byte: "00.0" with 16-wide cells gives 4 × 16 = 64 by 24.
    setContentSizeInPixels(SizeMake(static_cast<double>(text.size() * itemWidth_), static_cast<double>(itemHeight_)));
    quadsToDraw_ = text.size();
}

void LMLabelAtlas::updateAtlasValues()
{
    for (size_t i = 0; i < string_.size(); ++i) {
        // The cell index is the byte minus the map's first code, taken as an 8-bit value. With a
        // start of '.', '0' gives cell 2.
        const uint64_t cell = static_cast<uint8_t>(static_cast<uint8_t>(string_[i]) - mapStartChar_);
        // Each character sits one cell width to the right of the last, so index 2 with 16-wide
        // cells is at x 32.
        updateCellQuad(cell, static_cast<float>(i * itemWidth_), 0, i);
    }
}
