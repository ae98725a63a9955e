#include "content/labels/LMLabelAtlas.h"

namespace {

lmV3F_C4B_T2F corner(float x, float y, float u, float v)
{
    return {{x, y, 0}, {}, {u, v}};
}

} // namespace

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
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, text.size()))
        return false;
    mapStartChar_ = startCharMap;
    setString(text);
    return true;
}

void LMLabelAtlas::setString(const std::string& text)
{
    if (textureAtlas_->capacity() < text.size())
        textureAtlas_->resizeCapacity(text.size());
    string_ = text;
    updateAtlasValues();
    setContentSizeInPixels(SizeMake(static_cast<double>(text.size() * itemWidth_), static_cast<double>(itemHeight_)));
    quadsToDraw_ = text.size();
}

void LMLabelAtlas::updateAtlasValues()
{
    const LMTexture2D* texture = textureAtlas_->texture();
    const float textureWide = static_cast<float>(texture->pixelsWide());
    const float textureHigh = static_cast<float>(texture->pixelsHigh());
    const float cellWide = static_cast<float>(itemWidth_) / textureWide;
    const float cellHigh = static_cast<float>(itemHeight_) / textureHigh;
    const float h = static_cast<float>(itemHeight_);
    for (size_t i = 0; i < string_.size(); ++i) {
        const uint64_t k = static_cast<uint8_t>(static_cast<uint8_t>(string_[i]) - mapStartChar_);
        const uint64_t column = itemsPerRow_ ? k % itemsPerRow_ : k;
        const uint64_t row = itemsPerRow_ ? k / itemsPerRow_ : 0;
        const float left = static_cast<float>(column * itemWidth_) / textureWide;
        const float top = static_cast<float>(row * itemHeight_) / textureHigh;
        const float x0 = static_cast<float>(i * itemWidth_);
        const float x1 = static_cast<float>((i + 1) * itemWidth_);
        const lmV3F_C4B_T2F_Quad quad{corner(x0, h, left, top), corner(x0, 0, left, top + cellHigh),
                                      corner(x1, h, left + cellWide, top),
                                      corner(x1, 0, left + cellWide, top + cellHigh)};
        textureAtlas_->updateQuad(&quad, i);
    }
}
