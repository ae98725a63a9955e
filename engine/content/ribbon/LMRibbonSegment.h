#pragma once
// A block of up to 50 points of a ribbon: per point two vertices, two texture coordinates, two
// colours and the time it was added. A ribbon recycles its blocks once every point has faded.

#include "LMObject.h"
#include "support/lmTypes.h"

#include <cstdint>
#include <string>

inline constexpr uint64_t kLMRibbonSegmentLength = 50;

class LMRibbonSegment : public LMObject {
public:
    static LMRef<LMRibbonSegment> segment();

    // Empty and not finished.
    void reset();
    // Draws the visible points as a triangle strip, faded by their age at `curTime` over
    // `fadeTime` seconds; at time 0 in the constant colour. Marks the segment finished once all
    // its points have faded.
    void draw(float curTime, float fadeTime, lmColor4B color);

    // The alpha of a point of age `age`: 255 when new, 0 once older than `fadeTime`.
    static float aliveFraction(float age, float fadeTime);

    std::string description() const override;

    GLfloat verts[kLMRibbonSegmentLength * 6] = {};
    GLfloat coords[kLMRibbonSegmentLength * 4] = {};
    GLubyte colors[kLMRibbonSegmentLength * 8] = {};
    float creationTime[kLMRibbonSegmentLength] = {};
    bool finished = false;
    // Points stored, and the first point still visible.
    uint64_t end = 0;
    uint64_t begin = 0;

private:
    LMRibbonSegment() = default;
    void fadeColors(float curTime, float fadeTime, lmColor4B color);
};
