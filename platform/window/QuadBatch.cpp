#include "QuadBatch.h"

#include <cmath>

void QuadBatch::clear()
{
    positions_.clear();
    texCoords_.clear();
    colors_.clear();
    runs_.clear();
}

QuadBatch::Run& QuadBatch::runFor(const GLTexture& texture)
{
    const size_t vertices = positions_.size() / 2;
    if (runs_.empty() || runs_.back().name != texture.name() || !(runs_.back().clip == clip_))
        runs_.push_back({&texture, texture.name(), texture.generation(), clip_, vertices, 0});
    return runs_.back();
}

void QuadBatch::addQuad(const GLTexture& texture, const Region& region, const Rect& rect,
                        const AffineTransform& transform, const Tint& tint)
{
    if (clip_.width <= 0 || clip_.height <= 0 || tint.a <= 0 || texture.empty())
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
        colors_.insert(colors_.end(), {tint.r, tint.g, tint.b, tint.a});
    }
    run.vertexCount += 6;
}

bool QuadBatch::sameAs(const QuadBatch& other) const
{
    return runs_ == other.runs_ && positions_ == other.positions_ && texCoords_ == other.texCoords_ &&
           colors_ == other.colors_;
}

void QuadBatch::submit(double pixelsPerPoint) const
{
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    glColorPointer(4, GL_FLOAT, 0, colors_.data());
    GLuint bound = 0;
    for (const Run& run : runs_) {
        if (run.name != bound) {
            glBindTexture(GL_TEXTURE_2D, run.name);
            bound = run.name;
        }
        const auto px = [&](double points) { return static_cast<GLint>(std::lround(points * pixelsPerPoint)); };
        const GLint x0 = px(run.clip.x), x1 = px(run.clip.x + run.clip.width);
        const GLint y0 = px(run.clip.y), y1 = px(run.clip.y + run.clip.height);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
    }
}
