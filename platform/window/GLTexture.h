#pragma once
// An RGBA texture of the window's context holding one picture in its lower-left corner
// (power-of-two storage works on every ES 1.1 driver). Rows go in bottom row first.
// Not copyable: it owns the GL name, which must be deleted with the context it was made in current.

#include "gl/GLES.h"

#include <cstdint>
#include <vector>

class GLTexture {
public:
    GLTexture() = default;
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;
    GLTexture(GLTexture&& other) noexcept;
    GLTexture& operator=(GLTexture&& other) noexcept;
    ~GLTexture();

    // Copies width x height RGBA pixels (premultiplied for drawing with blending), growing the
    // storage when needed. `smooth` chooses linear over nearest filtering.
    void upload(int width, int height, const uint8_t* rgba, bool smooth);
    // Replaces rows [firstRow, endRow) with those of `rgba`, a whole picture of the size held:
    // the rest is unchanged and need not go through the driver again.
    void uploadRows(int firstRow, int endRow, const uint8_t* rgba);

    GLuint name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The part of the texture the picture covers.
    GLfloat maxS() const { return storageWidth_ ? static_cast<GLfloat>(width_) / storageWidth_ : 0; }
    GLfloat maxT() const { return storageHeight_ ? static_cast<GLfloat>(height_) / storageHeight_ : 0; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // Whether a picture of that size goes into the storage already made, without a new one.
    bool holds(int width, int height) const { return name_ && width <= storageWidth_ && height <= storageHeight_; }
    // Whether it is drawn with linear rather than nearest filtering.
    bool smooth() const { return filter_ == GL_LINEAR; }
    // Counts uploads, so a drawing list can tell new content from old under the same name.
    uint64_t generation() const { return generation_; }

private:
    void release();
    void repeatEdges(int firstRow, int endRow, const uint8_t* rgba);

    GLuint name_ = 0;
    int width_ = 0;
    int height_ = 0;
    int storageWidth_ = 0;
    int storageHeight_ = 0;
    int filter_ = 0;
    uint64_t generation_ = 0;
    std::vector<uint8_t> edgeColumn_;  // the picture's last column, reused between uploads
};
