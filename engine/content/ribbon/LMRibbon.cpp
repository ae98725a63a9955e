/*
 * Keeps a trail as a list of fixed-capacity segments, each point a two-vertex cross-section with a
 * texture v and a creation time. addPointAt turns each location into a cross-section perpendicular
 * to the travel direction and appends it to the last segment. When that segment is full, a new one
 * is started, reused from deletedSegments_ when possible. update only advances the clock, and draw
 * hands each segment the current time, fade time and colour.
 */
#include "content/ribbon/LMRibbon.h"

#include "files/lmContentScale.h"
#include "support/lmBlend.h"
#include "support/lmPointMath.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Repeat wrapping lets v grow past 1 so the texture tiles along the trail.
constexpr lmTexParams kRepeatingLinear{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};

Point add(Point a, Point b)
{
    return PointMake(a.x + b.x, a.y + b.y);
}

} // namespace

LMRef<LMRibbon> LMRibbon::ribbonWithWidth(float width, const std::string& image, float length, lmColor4B color,
                                          float fade)
{
    return lmInit(new LMRibbon, [&](LMRibbon& ribbon) { return ribbon.initWithWidth(width, image, length, color, fade); });
}

bool LMRibbon::initWithWidth(float width, const std::string& image, float length, lmColor4B color, float fade)
{
    if (!LMNode::init())
        return false;
    LMRef<LMTexture2D> texture = LMTextureCache::sharedTextureCache()->addImage(image);
    if (!texture)
        return false;
    // Starting with one segment keeps segments_.back() valid for segmentForNextPoint.
    segments_.assign(1, LMRibbonSegment::segment());
    deletedSegments_.clear();
    textureLength_ = length;
    color_ = color;
    fadeTime_ = fade;
    lastLocation_ = PointZero;
    // Widths are stored as half widths, as addPointAt does.
    lastWidth_ = width / 2;
    texVPos_ = 0;
    curTime_ = 0;
    pastFirstPoint_ = false;
    blendFunc_ = kLMBlendFuncStraightAlpha;
    setTexture(texture.get());
    texture->setTexParameters(&kRepeatingLinear);
    return true;
}

Point LMRibbon::rotatePoint(Point point, float rotation)
{
    const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    const float c = std::cos(rotation), s = std::sin(rotation);
    return PointMake(x * c - y * s, x * s + y * c);
}

// The sign gives which side of the line through l1 and l2 the point p lies on; the value is 0 on
// the line.
float LMRibbon::sideOfLine(Point p, Point l1, Point l2)
{
    return static_cast<float>((p.y - l1.y) * (l1.x - l2.x) - (p.x - l1.x) * (l1.y - l2.y));
}

void LMRibbon::setTexture(LMTexture2D* texture)
{
    texture_ = LMRef<LMTexture2D>(texture);
    setContentSizeInPixels(texture ? texture->contentSizeInPixels() : SizeZero);
}

// Each point takes six floats (two x, y, z vertices with z 0) and four texture coordinates (u 0
// and 1 at the same v). The caller must leave segment.end below capacity.
void LMRibbon::storePoint(LMRibbonSegment& segment, Point p1, Point p2, float v, float time)
{
    const uint64_t i = segment.end;
    GLfloat* verts = segment.verts + i * 6;
    verts[0] = static_cast<GLfloat>(p1.x), verts[1] = static_cast<GLfloat>(p1.y), verts[2] = 0;
    verts[3] = static_cast<GLfloat>(p2.x), verts[4] = static_cast<GLfloat>(p2.y), verts[5] = 0;
    GLfloat* coords = segment.coords + i * 4;
    coords[0] = 0, coords[1] = v, coords[2] = 1, coords[3] = v;
    segment.creationTime[i] = time;
    segment.end = i + 1;
}

// Finished segments other than the last move to the reuse list.
void LMRibbon::recycleFinishedSegments()
{
    // The last segment is always kept, even when finished, so new points always have a segment to
    // go into.
    const LMRibbonSegment* last = segments_.back().get();
    std::erase_if(segments_, [&](const LMRef<LMRibbonSegment>& segment) {
        if (segment.get() == last || !segment->finished)
            return false;
        deletedSegments_.push_back(segment);
        return true;
    });
}

LMRibbonSegment& LMRibbon::segmentForNextPoint()
{
    recycleFinishedSegments();
    LMRibbonSegment& full = *segments_.back();
    if (full.end < kLMRibbonSegmentLength)
        return full;
    LMRef<LMRibbonSegment> next;
    if (deletedSegments_.empty()) {
        next = LMRibbonSegment::segment();
    } else {
        // The oldest recycled segment is reused first.
        next = deletedSegments_.front();
        deletedSegments_.erase(deletedSegments_.begin());
        next->reset();
    }
    // The new segment continues from the full one's last point.
    const uint64_t last = full.end - 1;
    next->creationTime[0] = full.creationTime[last];
    std::copy_n(full.verts + last * 6, 6, next->verts);
    std::copy_n(full.coords + last * 4, 4, next->coords);
    next->end = 1;
    segments_.push_back(next);
    return *next;
}

void LMRibbon::addPointAt(Point location, float width)
{
    const auto scale = static_cast<double>(lmContentScaleFactor);
    // Locations and widths are handled in pixels from here on.
    location = PointMake(location.x * scale, location.y * scale);
    width /= 2;
    // The first point only records a location and width; nothing is stored until a second point
    // gives a direction.
    if (!pastFirstPoint_) {
        lastWidth_ = width;
        lastLocation_ = location;
        pastFirstPoint_ = true;
        return;
    }
    const Point back = PointMake(lastLocation_.x - location.x, lastLocation_.y - location.y);
    // Adding a quarter turn to the angle of the vector back toward the previous point makes the
    // rotated (±width, 0) lie across the path.
    const float r = static_cast<float>(lmPointToAngle(back)) + std::numbers::pi_v<float> / 2;
    const Point p1 = add(rotatePoint(PointMake(-width, 0), r), location);
    const Point p2 = add(rotatePoint(PointMake(width, 0), r), location);
    const float length = static_cast<float>(lmPointDistance(lastLocation_, location));
    // Without a texture length the texture does not advance along the path (no division by 0).
    const float tend = textureLength_ > 0 ? texVPos_ + length / textureLength_ : texVPos_;

    LMRibbonSegment& segment = segmentForNextPoint();
    // A segment with no points yet first gets the previous cross-section, rebuilt from
    // lastLocation_ and lastWidth_ at the current angle and stamped one frame earlier.
    if (segment.end == 0) {
        storePoint(segment, add(rotatePoint(PointMake(-lastWidth_, 0), r), lastLocation_),
                   add(rotatePoint(PointMake(lastWidth_, 0), r), lastLocation_), texVPos_, curTime_ - delta_);
    }
    storePoint(segment, p1, p2, tend, curTime_);

    texVPos_ = tend;
    lastLocation_ = location;
    lastPoint1_ = p1;
    lastPoint2_ = p2;
    lastWidth_ = width;
}

void LMRibbon::update(lmTime dt)
{
    // Only the clock moves here; points are added by the caller through addPointAt.
    curTime_ += dt;
    delta_ = dt;
}

void LMRibbon::draw()
{
    LMNode::draw();
    if (segments_.empty())
        return;
    // The colour array is off while the segments draw and is turned back on afterwards, so later
    // draws that read per-vertex colours find it enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    const lmBlendScope blendScope(blendFunc_);
    for (const LMRef<LMRibbonSegment>& segment : segments_)
        segment->draw(curTime_, fadeTime_, color_);
    glEnableClientState(GL_COLOR_ARRAY);
}
