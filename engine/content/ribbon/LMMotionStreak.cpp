/*
 * Each scheduled update takes the streak's world position and moves the child ribbon by its
 * negative, cancelling the streak's own offset so ribbon points can be kept in world coordinates.
 * It adds a point once the streak is farther than segThreshold_ from the last point added, then
 * advances the ribbon's clock.
 */
#include "content/ribbon/LMMotionStreak.h"

#include "support/lmPointMath.h"

LMRef<LMMotionStreak> LMMotionStreak::streakWithFade(float fade, float minSeg, const std::string& image, float width,
                                                     float length, lmColor4B color)
{
    return lmInit(new LMMotionStreak, [&](LMMotionStreak& streak) {
        return streak.initWithFade(fade, minSeg, image, width, length, color);
    });
}

bool LMMotionStreak::initWithFade(float fade, float minSeg, const std::string& image, float width, float length,
                                  lmColor4B color)
{
    if (!LMNode::init())
        return false;
    segThreshold_ = minSeg;
    width_ = width;
    lastLocation_ = PointZero;
    ribbon_ = LMRibbon::ribbonWithWidth(width_, image, length, color, fade);
    if (!ribbon_)
        return false;
    addChild(ribbon_.get());
    // The update runs every frame from creation on.
    schedule(LM_SELECTOR(LMMotionStreak, update));
    return true;
}

void LMMotionStreak::update(lmTime dt)
{
    const Point location = convertToWorldSpace(PointZero);
    ribbon_->setPosition(PointMake(-location.x, -location.y));
    // The test is strict, so a threshold of 0 still needs some movement. The first comparison is
    // made against PointZero.
    if (static_cast<float>(lmPointDistance(lastLocation_, location)) > segThreshold_) {
        ribbon_->addPointAt(location, width_);
        lastLocation_ = location;
    }
    ribbon_->update(dt);
}
