#pragma once
// The window's drawing list for one frame: textured, tinted quads in canvas points, each with
// the scissor box it is clipped to. Building a list touches no GL, so a frame whose list equals
// the last one (and whose textures kept their content) need not be drawn again. The arrays keep
// their capacity from frame to frame: building allocates nothing once warmed up.

#include "AffineTransform.h"
#include "GLTexture.h"

#include <cstdint>
#include <vector>

class QuadBatch {
public:
    // Premultiplied colour the texture is multiplied by.
    struct Tint {
        float r = 1, g = 1, b = 1, a = 1;
    };
    // A box in canvas points; an empty box hides what is clipped to it.
    struct Clip {
        double x = 0, y = 0, width = 0, height = 0;
        // Nothing gets through.
        bool isEmpty() const { return width <= 0 || height <= 0; }
        friend bool operator==(const Clip&, const Clip&) = default;
    };
    // Which part of the texture a quad shows (texture coordinates of its top-left and
    // bottom-right corners).
    struct Region {
        float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    };
    // Framebuffer pixels from (x0, y0) up to but not including (x1, y1), row 0 the top row.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // The framebuffer pixels a clip lets through, as drawing rounds it.
    static PixelBox pixelBoxOf(const Clip& clip, double pixelsPerPoint);

    void clear();
    void setClip(const Clip& clip) { clip_ = clip; }
    const Clip& clip() const { return clip_; }

    // `rect` in the coordinates `transform` maps to canvas points.
    void addQuad(const GLTexture& texture, const Region& region, const Rect& rect, const AffineTransform& transform,
                 const Tint& tint);

    // Vertices added so far; a quad added next starts there.
    size_t vertexCount() const { return positions_.size() / 2; }
    // Whether any quad from vertex `firstVertex` on shows anything inside `area` (canvas points).
    bool showsAnythingIn(const Clip& area, size_t firstVertex) const;

    // Same quads, textures, uploads and clips as `other`; uploads to the texture named
    // `uploadsIgnored` (0: none) do not count.
    bool sameAs(const QuadBatch& other, GLuint uploadsIgnored = 0) const;
    // The uploads alone, for a list already known to match `other` in everything else.
    bool sameUploads(const QuadBatch& other) const;

    // Draws the list into the current context, whose projection maps canvas points to the
    // viewport with the canvas's top row in framebuffer row 0; `pixelsPerPoint` turns clips
    // into scissor boxes, and nothing outside `limit` is touched.
    void submit(double pixelsPerPoint, const PixelBox& limit) const;

private:
    struct Run {
        const GLTexture* texture = nullptr;
        GLuint name = 0;
        uint64_t generation = 0;
        Clip clip;
        size_t firstVertex = 0;
        size_t vertexCount = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };

    Run& runFor(const GLTexture& texture);

    std::vector<GLfloat> positions_;
    std::vector<GLfloat> texCoords_;
    std::vector<GLfloat> colors_;
    std::vector<Run> runs_;
    Clip clip_;
};
