#pragma once
// Shows part of a sprite by a percentage: a radial wipe around the sprite's anchor point
// (clockwise or counter-clockwise from twelve o'clock) or a bar growing from one edge. It draws
// its own vertices with the sprite's texture, colour and blend function; they are rebuilt when
// the percentage, type or sprite changes.

#include "nodes/LMNode.h"
#include "sprites/LMSprite.h"
#include "support/lmTypes.h"

#include <cstdint>
#include <string>
#include <vector>

enum lmProgressTimerType : int32_t {
    kLMProgressTimerTypeRadialCCW = 0,
    kLMProgressTimerTypeRadialCW = 1,
    kLMProgressTimerTypeHorizontalBarLR = 2,
    kLMProgressTimerTypeHorizontalBarRL = 3,
    kLMProgressTimerTypeVerticalBarBT = 4,
    kLMProgressTimerTypeVerticalBarTB = 5,
};

class LMProgressTimer : public LMNode {
public:
    // Through the texture cache; null when the file cannot be loaded.
    static LMRef<LMProgressTimer> progressWithFile(const std::string& file);
    static LMRef<LMProgressTimer> progressWithTexture(LMTexture2D* texture);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(LMTexture2D* texture);

    float percentage() const { return percentage_; }
    // Clamped to 0..100; the same value does nothing.
    void setPercentage(float percentage);
    lmProgressTimerType type() const { return type_; }
    void setType(lmProgressTimerType type);
    LMSprite* sprite() const { return sprite_.get(); }
    void setSprite(LMSprite* sprite);

    // The vertices as drawn: a triangle fan for the radial types, a strip for the bars.
    const std::vector<lmV2F_C4B_T2F>& vertexData() const { return vertexData_; }

    // Corner i (0..3) of the radial types' walk, in unit texture space.
    Point boundaryTexCoord(int index) const;
    // A texture coordinate to a position in pixels over the texture's content.
    Point vertexFromTexCoord(Point texCoord) const;

    void draw() override;

private:
    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();
    // The radial fan's fixed vertices: centre, twelve o'clock and the corners passed.
    void fillRadialFan(Point midpoint, Point topMid, Point tMax, int index);
    void setVertex(size_t index, Point texCoord);
    void setFlippedVertex(size_t index, Point texCoord);
    Point textureMax() const;

    lmProgressTimerType type_ = kLMProgressTimerTypeRadialCCW;
    float percentage_ = 0;
    LMRef<LMSprite> sprite_;
    std::vector<lmV2F_C4B_T2F> vertexData_;

protected:
    LMProgressTimer() = default;
};
