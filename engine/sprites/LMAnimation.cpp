/*
 * Builds animations from sprite frames and answers the frame queries the animate action makes.
 * Each factory hands a new object to lmInit along with the matching init. Every init ends in
 * initWithFrames(frames, delay), which stores the delay and copies the list of frame references.
 * Frames can then be appended one at a time, from a frame, from a texture and rectangle, or from a
 * file that the texture cache loads.
 */
#include "sprites/LMAnimation.h"

#include "nodes/lmClassName.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "Log.h"

#include <cstdint>

LMRef<LMAnimation> LMAnimation::animation()
{
    return lmInit(new LMAnimation, [](LMAnimation& a) { return a.init(); });
}

LMRef<LMAnimation> LMAnimation::animationWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames)
{
    return lmInit(new LMAnimation, [&](LMAnimation& a) { return a.initWithFrames(frames); });
}

LMRef<LMAnimation> LMAnimation::animationWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames, float delay)
{
    return lmInit(new LMAnimation, [&](LMAnimation& a) { return a.initWithFrames(frames, delay); });
}

bool LMAnimation::init()
{
    return initWithFrames({}, 0);
}

bool LMAnimation::initWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames)
{
    return initWithFrames(frames, 0);
}

bool LMAnimation::initWithFrames(const std::vector<LMRef<LMSpriteFrame>>& frames, float delay)
{
    delay_ = delay;
    frames_ = frames;
    return true;
}

void LMAnimation::addFrame(LMSpriteFrame* frame)
{
    frames_.emplace_back(frame);
}

void LMAnimation::addFrameWithFilename(const std::string& filename)
{
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture)
        return;
    addFrameWithTexture(texture.get(), Rect{PointZero, texture->contentSize()});
}

void LMAnimation::addFrameWithTexture(LMTexture2D* texture, Rect rect)
{
    frames_.push_back(LMSpriteFrame::frameWithTexture(texture, rect));
}

LMObject* LMAnimation::frameAt(uint64_t index) const
{
    // An index at or past the end gives null rather than failing; with 3 frames, index 3 gives
    // null.
    return index < frames_.size() ? frames_[index].get() : nullptr;
}

LMRef<LMFrameAnimation> LMAnimation::reversed() const
{
    std::vector<LMRef<LMSpriteFrame>> copies;
    copies.reserve(frames_.size());
    // Walks the list back to front and stores what copy() returns for each frame, so frames A, B,
    // C become C, B, A; the new animation keeps the same delay.
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
        copies.push_back((*it)->copy());
    return animationWithFrames(copies, delay_);
}

std::string LMAnimation::description() const
{
    // The address is cut to 32 bits for the %08X field, and the frame count is cast to int for %d.
    return lmFormat("<%s = %08X | frames=%d, delay:%f>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(frames_.size()),
                    static_cast<double>(delay_));
}
