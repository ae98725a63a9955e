#pragma once
// A fading trail behind a moving node: the streak owns a ribbon, keeps it fixed in world space,
// and adds a point whenever the streak has moved more than `minSeg` since the last point.

#include "content/ribbon/LMRibbon.h"

class LMMotionStreak : public LMNode, public LMTextureProtocol, public LMBlendProtocol {
public:
    // Null when the image cannot be loaded.
    static LMRef<LMMotionStreak> streakWithFade(float fade, float minSeg, const std::string& image, float width,
                                                float length, lmColor4B color);
    virtual bool initWithFade(float fade, float minSeg, const std::string& image, float width, float length,
                              lmColor4B color);

    // Runs every frame (scheduled at creation).
    void update(lmTime dt) override;

    LMRibbon* ribbon() const { return ribbon_.get(); }

    LMTexture2D* texture() const override { return ribbon_->texture(); }
    void setTexture(LMTexture2D* texture) override { ribbon_->setTexture(texture); }
    lmBlendFunc blendFunc() const override { return ribbon_->blendFunc(); }
    void setBlendFunc(lmBlendFunc blendFunc) override { ribbon_->setBlendFunc(blendFunc); }

protected:
    LMMotionStreak() = default;

private:
    // Also a child.
    LMRef<LMRibbon> ribbon_;
    float segThreshold_ = 0;
    float width_ = 0;
    Point lastLocation_;
};
