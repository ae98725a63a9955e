#pragma once
// A named list of sprite frames shown one after another, `delay` seconds apart; what the
// animate action steps through.

#include "actions/LMAnimate.h"
#include "sprites/LMSpriteFrame.h"

#include <string>
#include <vector>

class LMTexture2D;

class LMAnimation : public LMFrameAnimation {
public:
    // No frames, delay 0.
    static LMRef<LMAnimation> animation();
    static LMRef<LMAnimation> animationWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames);
    static LMRef<LMAnimation> animationWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames, float delay);
    virtual bool init();
    virtual bool initWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames);
    virtual bool initWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames, float delay);

    void addFrame(LMSpriteFrame* frame);
    // A frame covering the whole texture the texture cache loads for the file; nothing when
    // the file cannot be loaded.
    void addFrameWithFilename(const std::string& filename);
    // `rect` in points.
    void addFrameWithTexture(LMTexture2D* texture, Rect rect);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    float delay() const override { return delay_; }
    void setDelay(float delay) { delay_ = delay; }
    const std::vector<LMRef<LMSpriteFrame>>& frames() const { return frames_; }
    void setFrames(std::vector<LMRef<LMSpriteFrame>> frames) { frames_ = std::move(frames); }

    uint64_t frameCount() const override { return frames_.size(); }
    LMObject* frameAt(uint64_t index) const override;
    LMRef<LMFrameAnimation> reversed() const override;

    std::string description() const override;

protected:
    LMAnimation() = default;

private:
    std::string name_;
    float delay_ = 0;
    std::vector<LMRef<LMSpriteFrame>> frames_;
};
