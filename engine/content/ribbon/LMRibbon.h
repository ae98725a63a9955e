#pragma once
// A textured strip along a sequence of points: each point adds a vertex pair half the strip's
// width to either side of the path, the texture repeats every `textureLength` units of path,
// and every point fades out over `fadeTime` seconds after it was added. Points live in
// 50-point segments, recycled once they have faded.

#include "content/ribbon/LMRibbonSegment.h"
#include "nodes/LMNode.h"
#include "support/lmBlend.h"
#include "support/LMProtocols.h"

#include <string>
#include <vector>

class LMRibbon : public LMNode, public LMTextureProtocol, public LMBlendProtocol {
public:
    // The image through the texture cache (repeating, linear); null when it cannot be loaded.
    static LMRef<LMRibbon> ribbonWithWidth(float width, const std::string& image, float length, lmColor4B color,
                                           float fade);
    virtual bool initWithWidth(float width, const std::string& image, float length, lmColor4B color, float fade);

    // In points. The first point only starts the path; each later one adds a quad.
    void addPointAt(Point location, float width);
    // Advances the ribbon's clock, which fades its points.
    void update(lmTime dt) override;
    void draw() override;

    // (x cos r − y sin r, x sin r + y cos r) in single precision.
    static Point rotatePoint(Point point, float rotation);
    // Which side of the line l1–l2 the point lies on (the sign).
    static float sideOfLine(Point p, Point l1, Point l2);

    LMTexture2D* texture() const override { return texture_.get(); }
    // The content size follows the texture's.
    void setTexture(LMTexture2D* texture) override;
    lmBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(lmBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    lmColor4B color() const { return color_; }
    void setColor(lmColor4B color) { color_ = color; }
    float textureLength() const { return textureLength_; }
    void setTextureLength(float length) { textureLength_ = length; }

    // Live segments, oldest first, and the finished ones kept for reuse.
    const std::vector<LMRef<LMRibbonSegment>>& segments() const { return segments_; }
    const std::vector<LMRef<LMRibbonSegment>>& deletedSegments() const { return deletedSegments_; }

protected:
    LMRibbon() = default;

private:
    // The segment that takes the next point, starting a new one from the last point of a full one.
    LMRibbonSegment& segmentForNextPoint();
    void recycleFinishedSegments();
    static void storePoint(LMRibbonSegment& segment, Point p1, Point p2, float v, float time);

    std::vector<LMRef<LMRibbonSegment>> segments_;
    std::vector<LMRef<LMRibbonSegment>> deletedSegments_;
    Point lastPoint1_;
    Point lastPoint2_;
    // In pixels.
    Point lastLocation_;
    float texVPos_ = 0;
    float curTime_ = 0;
    float fadeTime_ = 0;
    float delta_ = 0;
    float lastWidth_ = 0;
    bool pastFirstPoint_ = false;
    LMRef<LMTexture2D> texture_;
    float textureLength_ = 0;
    lmColor4B color_;
    lmBlendFunc blendFunc_ = kLMBlendFuncStraightAlpha;
};
