/*
 * Stores and draws one block of ribbon points: draw recolours the visible points by age, moves
 * begin past the ones that have faded, and points the GL client arrays at what remains as one
 * triangle strip.
 */
#include "content/ribbon/LMRibbonSegment.h"

#include "nodes/lmClassName.h"

#include "Log.h"

#include <cinttypes>

LMRef<LMRibbonSegment> LMRibbonSegment::segment()
{
    return LMRef<LMRibbonSegment>::adopt(new LMRibbonSegment);
}

void LMRibbonSegment::reset()
{
    end = begin = 0;
    finished = false;
}

// Without a fade time a point is gone as soon as any time has passed (no 0 / 0).
float LMRibbonSegment::aliveFraction(float age, float fadeTime)
{
    if (fadeTime <= 0)
        return age > 0 ? 2.f : 0.f;
    return age / fadeTime;
}

void LMRibbonSegment::fadeColors(float curTime, float fadeTime, lmColor4B color)
{
    // Copied because the loop advances begin as points fade.
    const uint64_t first = begin;
    for (uint64_t i = first; i < end; ++i) {
        // Two vertices per point, four colour bytes each, so eight bytes per point.
        GLubyte* pair = colors + i * 8;
        pair[0] = pair[4] = color.r;
        pair[1] = pair[5] = color.g;
        pair[2] = pair[6] = color.b;
        const float alive = aliveFraction(curTime - creationTime[i], fadeTime);
        if (alive > 1) {
            ++begin;
            pair[3] = pair[7] = 0;
        } else {
            // Example: age 0.5 s with a 2 s fade gives 0.25, so alpha 255 − 63.75 = 191.
            pair[3] = pair[7] = static_cast<GLubyte>(255.f - alive * 255.f);
        }
    }
}

void LMRibbonSegment::draw(float curTime, float fadeTime, lmColor4B color)
{
    // begin reaches 50 only when a full segment's points have all faded, so the ribbon can recycle
    // it.
    if (begin >= kLMRibbonSegmentLength) {
        finished = true;
        return;
    }
    if (curTime == 0) {
        glColor4ub(color.r, color.g, color.b, color.a);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        fadeColors(curTime, fadeTime, color);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors + begin * 8);
    }
    // Per point: two xyz vertices (6 floats) and two uv pairs (4 floats); begin offsets all three
    // arrays alike.
    glVertexPointer(3, GL_FLOAT, 0, verts + begin * 6);
    glTexCoordPointer(2, GL_FLOAT, 0, coords + begin * 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>((end - begin) * 2));
}

std::string LMRibbonSegment::description() const
{
    return lmFormat("<%s = %08" PRIXPTR " | end = %" PRIu64 ", begin = %" PRIu64 ">", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), end, begin);
}
