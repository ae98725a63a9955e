#pragma once
// Shows the frames of an animation one after another on a sprite, optionally giving the sprite
// its earlier frame back when the action stops (also when stopped before its end).
//
// The action sees animations and sprites only through the two interfaces below: frames are
// opaque objects that the sprite itself compares and shows.

#include "actions/LMActionInterval.h"

// A list of frames shown with a fixed delay (the sprites' animation class implements it).
class LMFrameAnimation : public LMObject {
public:
    virtual uint64_t frameCount() const = 0;
    virtual LMObject* frameAt(uint64_t index) const = 0;
    // Seconds between two frames.
    virtual float delay() const = 0;
    // A new animation of copies of the frames in reverse order, with the same delay.
    virtual LMRef<LMFrameAnimation> reversed() const = 0;
};

// The frame-showing side of a sprite.
class LMFrameDisplayProtocol {
public:
    virtual ~LMFrameDisplayProtocol() = default;

    // A new frame describing what the sprite shows now.
    virtual LMRef<LMObject> displayedFrame() = 0;
    virtual bool isFrameDisplayed(LMObject* frame) = 0;
    virtual void setDisplayFrame(LMObject* frame) = 0;
};

class LMAnimate : public LMActionInterval {
public:
    // Restores the original frame; lasts frame count x delay.
    static LMRef<LMAnimate> actionWithAnimation(LMFrameAnimation* animation);
    static LMRef<LMAnimate> actionWithAnimation(LMFrameAnimation* animation, bool restoreOriginalFrame);
    static LMRef<LMAnimate> actionWithDuration(lmTime duration, LMFrameAnimation* animation, bool restoreOriginalFrame);
    bool initWithAnimation(LMFrameAnimation* animation);
    bool initWithAnimation(LMFrameAnimation* animation, bool restoreOriginalFrame);
    virtual bool initWithDuration(lmTime duration, LMFrameAnimation* animation, bool restoreOriginalFrame);

    LMFrameAnimation* animation() const { return animation_.get(); }
    void setAnimation(LMFrameAnimation* animation) { animation_ = LMRef<LMFrameAnimation>(animation); }

    // Shares the animation object.
    LMRef<LMAction> copy() const override;
    // The frames in reverse order (copies), same duration and restore flag.
    LMRef<LMFiniteTimeAction> reverse() const override;

    void startWithTarget(LMObject* target) override;
    void stop() override;
    // Shows frame floor(t x count), held within the frame list; an animation without frames
    // fails an assertion.
    void update(lmTime time) override;

protected:
    LMAnimate() = default;
    using LMActionInterval::initWithDuration;

private:
    LMRef<LMFrameAnimation> animation_;
    LMRef<LMObject> origFrame_;
    bool restoreOriginalFrame_ = true;
};
