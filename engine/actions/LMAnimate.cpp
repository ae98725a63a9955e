/*
 * Implements frame animation on a sprite. Unless a duration is given, init derives it from the
 * frame count times the delay. startWithTarget optionally records the frame the sprite shows.
 * update maps the normalised time to a frame index and sets that frame only when the sprite does
 * not already show it. stop gives the recorded frame back before the base stop, whether or not the
 * action reached its end.
 */
#include "actions/LMAnimate.h"

#include "actions/lmActionTarget.h"

#include <cmath>

namespace {

LMFrameDisplayProtocol* spriteTarget(LMObject* target)
{
    return lmActionTargetAs<LMFrameDisplayProtocol>(target, "LMFrameDisplayProtocol");
}

// The frame shown at a normalised time; times outside 0 to 1 (eases overshoot) hold the
// first or last frame.
uint64_t frameIndexAt(lmTime time, uint64_t count)
{
    // Example with 4 frames: t = 0.6 gives 2.4, frame 2; t = 1 gives 4, held at frame 3; t = -0.1
    // gives frame 0. A NaN position also fails position > 0 and gives frame 0.
    float position = time * static_cast<float>(count);
    if (!(position > 0))
        return 0;
    if (position >= static_cast<float>(count))
        return count - 1;
    return static_cast<uint64_t>(position);
}

} // namespace

LMRef<LMAnimate> LMAnimate::actionWithAnimation(LMFrameAnimation* animation)
{
    return actionWithAnimation(animation, true);
}

LMRef<LMAnimate> LMAnimate::actionWithAnimation(LMFrameAnimation* animation, bool restoreOriginalFrame)
{
    return lmInit(new LMAnimate, [&](LMAnimate& a) { return a.initWithAnimation(animation, restoreOriginalFrame); });
}

LMRef<LMAnimate> LMAnimate::actionWithDuration(lmTime duration, LMFrameAnimation* animation, bool restoreOriginalFrame)
{
    return lmInit(new LMAnimate,
                  [&](LMAnimate& a) { return a.initWithDuration(duration, animation, restoreOriginalFrame); });
}

bool LMAnimate::initWithAnimation(LMFrameAnimation* animation)
{
    return initWithAnimation(animation, true);
}

bool LMAnimate::initWithAnimation(LMFrameAnimation* animation, bool restoreOriginalFrame)
{
    LMAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
    // Example: 10 frames with a delay of 0.1 s last 1 s. An animation without frames gives
    // duration 0, which the base init keeps as epsilon.
    lmTime duration = static_cast<float>(animation->frameCount()) * animation->delay();
    return initWithDuration(duration, animation, restoreOriginalFrame);
}

bool LMAnimate::initWithDuration(lmTime duration, LMFrameAnimation* animation, bool restoreOriginalFrame)
{
    LMAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
    if (!LMActionInterval::initWithDuration(duration))
        return false;
    restoreOriginalFrame_ = restoreOriginalFrame;
    // The animation is held by reference, so copies made by copy() use the same animation object.
    animation_ = LMRef<LMFrameAnimation>(animation);
    origFrame_ = nullptr;
    return true;
}

LMRef<LMAction> LMAnimate::copy() const
{
    return actionWithDuration(duration_, animation_.get(), restoreOriginalFrame_);
}

LMRef<LMFiniteTimeAction> LMAnimate::reverse() const
{
    return actionWithDuration(duration_, animation_->reversed().get(), restoreOriginalFrame_);
}

void LMAnimate::startWithTarget(LMObject* target)
{
    LMActionInterval::startWithTarget(target);
    // Cleared at each start, so a start without restoring does not keep a frame from an earlier
    // run.
    origFrame_ = nullptr;
    if (restoreOriginalFrame_)
        origFrame_ = spriteTarget(target)->displayedFrame();
}

void LMAnimate::stop()
{
    // Restores only when a frame was recorded and the action still has a target.
    if (restoreOriginalFrame_ && target_ != nullptr && origFrame_)
        spriteTarget(target_)->setDisplayFrame(origFrame_.get());
    LMActionInterval::stop();
}

void LMAnimate::update(lmTime time)
{
    uint64_t count = animation_->frameCount();
    LMAssert(count > 0, "Animate: the animation has no frames");
    LMObject* frame = animation_->frameAt(frameIndexAt(time, count));
    LMFrameDisplayProtocol* sprite = spriteTarget(target_);
    // The sprite compares the frames itself; skipping an unchanged frame avoids setting the same
    // frame on every step.
    if (!sprite->isFrameDisplayed(frame))
        sprite->setDisplayFrame(frame);
}
