/*
 * Collects quads into flat position, texture-coordinate and colour arrays, six vertices per quad,
 * and groups consecutive quads sharing a texture name and clip into runs. showsAnythingIn and the
 * two comparisons read only these arrays and runs; submit alone touches GL, binding each run's
 * texture, scissoring to its clip cut to the limit and drawing its triangles. The clip set with
 * setClip applies to quads added afterwards.
 */
#include "QuadBatch.h"

#include <algorithm>
#include <cmath>

QuadBatch::PixelBox QuadBatch::pixelBoxOf(const Clip& clip, double pixelsPerPoint)
{
    // Each edge is rounded on its own: clip x 10.3, width 20.4 at 2 pixels a point gives x0 =
    // lround(20.6) = 21 and x1 = lround(61.4) = 61.
    const auto px = [&](double points) { return static_cast<int>(std::lround(points * pixelsPerPoint)); };
    return {px(clip.x), px(clip.y), px(clip.x + clip.width), px(clip.y + clip.height)};
}

void QuadBatch::clear()
{
    positions_.clear();
    texCoords_.clear();
    colors_.clear();
    runs_.clear();
}

QuadBatch::Run& QuadBatch::runFor(const GLTexture& texture)
{
    // A new run starts where the next quad's vertices will go.
    const size_t vertices = positions_.size() / 2;
    // The texture is matched by name, not pointer; a texture that returns after another starts a
    // new run, and each run keeps the generation seen when it began.
    if (runs_.empty() || runs_.back().name != texture.name() || !(runs_.back().clip == clip_))
        runs_.push_back({&texture, texture.name(), texture.generation(), clip_, vertices, 0});
    return runs_.back();
}

void QuadBatch::addQuad(const GLTexture& texture, const Region& region, const Rect& rect,
                        const AffineTransform& transform, const Tint& tint)
{
    // A quad that cannot show anything adds neither vertices nor a run.
    if (clip_.isEmpty() || tint.a <= 0 || texture.empty())
        return;
    Run& run = runFor(texture);
    const double left = rect.origin.x, right = rect.origin.x + rect.size.width;
    const double top = rect.origin.y, bottom = rect.origin.y + rect.size.height;
    // Two triangles: top-left, top-right, bottom-left; top-right, bottom-right, bottom-left.
    const Point corners[6] = {{left, top}, {right, top}, {left, bottom}, {right, top}, {right, bottom}, {left, bottom}};
    const float s[6] = {region.s0, region.s1, region.s0, region.s1, region.s1, region.s0};
    const float t[6] = {region.t0, region.t0, region.t1, region.t0, region.t1, region.t1};
    for (int i = 0; i < 6; ++i) {
        const Point p = PointApplyAffineTransform(corners[i], transform);
        positions_.push_back(static_cast<GLfloat>(p.x));
        positions_.push_back(static_cast<GLfloat>(p.y));
        texCoords_.push_back(s[i]);
        texCoords_.push_back(t[i]);
        // Every vertex of the quad carries the same tint, four floats each.
        colors_.insert(colors_.end(), {tint.r, tint.g, tint.b, tint.a});
    }
    // The reference is still valid: the loop grows only the other arrays, never runs_.
    run.vertexCount += 6;
}

bool QuadBatch::showsAnythingIn(const Clip& area, size_t firstVertex) const
{
    // Strict comparisons: boxes that only touch along an edge do not overlap.
    const auto overlaps = [&](double x0, double y0, double x1, double y1) {
        return std::max(x0, area.x) < std::min(x1, area.x + area.width) &&
               std::max(y0, area.y) < std::min(y1, area.y + area.height);
    };
    for (const Run& run : runs_) {
        const size_t end = run.firstVertex + run.vertexCount;
        // Runs ending before firstVertex, or whose clip misses the area, cannot show anything
        // there.
        if (end <= firstVertex || !overlaps(run.clip.x, run.clip.y, run.clip.x + run.clip.width, run.clip.y + run.clip.height))
            continue;
        // Each quad is six vertices; the box around them is all it can touch.
        for (size_t quad = std::max(run.firstVertex, firstVertex); quad < end; quad += 6) {
            // Two floats per vertex, so vertex `quad` starts at float quad * 2.
            const GLfloat* p = positions_.data() + quad * 2;
            double x0 = p[0], y0 = p[1], x1 = p[0], y1 = p[1];
            for (int i = 1; i < 6; ++i) {
                x0 = std::min<double>(x0, p[2 * i]);
                x1 = std::max<double>(x1, p[2 * i]);
                y0 = std::min<double>(y0, p[2 * i + 1]);
                y1 = std::max<double>(y1, p[2 * i + 1]);
            }
            // The quad's bounding box is cut to its run's clip before the test; for a rotated quad
            // the box may cover more than the quad does.
            x0 = std::max(x0, run.clip.x);
            y0 = std::max(y0, run.clip.y);
            x1 = std::min(x1, run.clip.x + run.clip.width);
            y1 = std::min(y1, run.clip.y + run.clip.height);
            if (overlaps(x0, y0, x1, y1))
                return true;
        }
    }
    return false;
}

bool QuadBatch::sameAs(const QuadBatch& other, GLuint uploadsIgnored) const
{
    // Generations may differ only for runs of the texture named `uploadsIgnored`; everything else
    // must match exactly.
    const auto sameRun = [&](const Run& a, const Run& b) {
        return a.texture == b.texture && a.name == b.name && a.clip == b.clip && a.firstVertex == b.firstVertex &&
               a.vertexCount == b.vertexCount && (a.generation == b.generation || a.name == uploadsIgnored);
    };
    // The four-iterator form also fails when the run counts differ.
    return std::equal(runs_.begin(), runs_.end(), other.runs_.begin(), other.runs_.end(), sameRun) &&
           positions_ == other.positions_ && texCoords_ == other.texCoords_ && colors_ == other.colors_;
}

bool QuadBatch::sameUploads(const QuadBatch& other) const
{
    // Runs are paired in order and only their generations compared; a run whose name is 0 passes
    // whatever its generation.
    return std::equal(runs_.begin(), runs_.end(), other.runs_.begin(), other.runs_.end(),
                      [](const Run& a, const Run& b) { return a.generation == b.generation || a.name == 0; });
}

void QuadBatch::submit(double pixelsPerPoint, const PixelBox& limit) const
{
    // The array pointers are set once; each run's draw picks its own range through firstVertex.
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    glColorPointer(4, GL_FLOAT, 0, colors_.data());
    // Tracking starts at 0, so the first run with a name always binds, whatever was bound before;
    // later runs rebind only when the name changes.
    GLuint bound = 0;
    for (const Run& run : runs_) {
        if (run.name != bound) {
            glBindTexture(GL_TEXTURE_2D, run.name);
            bound = run.name;
        }
        const PixelBox clip = pixelBoxOf(run.clip, pixelsPerPoint);
        // The run's rounded clip is cut to `limit`; a run left with no pixels is skipped without
        // touching the scissor.
        const GLint x0 = std::max(clip.x0, limit.x0), x1 = std::min(clip.x1, limit.x1);
        const GLint y0 = std::max(clip.y0, limit.y0), y1 = std::min(clip.y1, limit.y1);
        if (x1 <= x0 || y1 <= y0)
            continue;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
    }
}
