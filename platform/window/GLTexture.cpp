/*
 * Keeps one GL texture name whose power-of-two storage only grows. upload sizes the storage, sets
 * filtering when it changes and hands the pixels to uploadRows, which sends just the given rows
 * and bumps the generation counter. After each row upload, repeatEdges copies the picture's last
 * column and row into the texels beyond them. Moving hands the name over and zeroes the source, so
 * only one object deletes it.
 */
#include "GLTexture.h"

#include <algorithm>
#include <bit>
#include <utility>

// The members start at their defaults, so the release inside the assignment finds no name to
// delete.
GLTexture::GLTexture(GLTexture&& other) noexcept
{
    *this = std::move(other);
}

GLTexture& GLTexture::operator=(GLTexture&& other) noexcept
{
    // Without this, a self-move would release the name and then take back the zero left in its
    // place.
    if (this == &other)
        return *this;
    release();
    // The source keeps no name and zero sizes and storage, so its destructor deletes nothing and a
    // later upload to it allocates afresh.
    name_ = std::exchange(other.name_, 0);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    storageWidth_ = std::exchange(other.storageWidth_, 0);
    storageHeight_ = std::exchange(other.storageHeight_, 0);
    filter_ = std::exchange(other.filter_, 0);
    generation_ = std::exchange(other.generation_, 0);
    edgeColumn_ = std::move(other.edgeColumn_);
    return *this;
}

GLTexture::~GLTexture()
{
    release();
}

void GLTexture::release()
{
    // Zero is never a name glGenTextures hands out, so it stands for no texture.
    if (name_)
        glDeleteTextures(1, &name_);
    name_ = 0;
}

void GLTexture::upload(int width, int height, const uint8_t* rgba, bool smooth)
{
    if (width <= 0 || height <= 0)
        return;
    // Wrapping is set once per name; clamping stops sampling at one edge from reaching texels at
    // the opposite edge.
    if (!name_) {
        glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, name_);
    // Storage 0x0 and a 100x30 upload give 128x32; a later 60x60 gives max(128, 64) by max(32,
    // 64), so 128x64. Passing no data leaves the new storage's contents undefined. Smaller
    // pictures reuse the storage as it is.
    if (width > storageWidth_ || height > storageHeight_) {
        storageWidth_ = std::max(storageWidth_, static_cast<int>(std::bit_ceil(static_cast<unsigned>(width))));
        storageHeight_ = std::max(storageHeight_, static_cast<int>(std::bit_ceil(static_cast<unsigned>(height))));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, storageWidth_, storageHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    const int filter = smooth ? GL_LINEAR : GL_NEAREST;
    // filter_ starts at 0, which matches neither filter, so the first upload always sets both.
    if (filter != filter_) {
        filter_ = filter;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    // These must be set before uploadRows, which clamps rows to height_ and takes width_ as the
    // row length.
    width_ = width;
    height_ = height;
    uploadRows(0, height, rgba);
}

void GLTexture::uploadRows(int firstRow, int endRow, const uint8_t* rgba)
{
    // Rows outside the picture are dropped; an empty range, or no texture yet, sends nothing and
    // leaves the generation unchanged.
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, height_);
    if (!name_ || endRow <= firstRow)
        return;
    glBindTexture(GL_TEXTURE_2D, name_);
    ++generation_;
    // A row of RGBA bytes is width * 4 long, always a multiple of 4, so this alignment never
    // expects padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // `rgba` is the whole picture, so the pointer skips to firstRow's bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width_, endRow - firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba + static_cast<size_t>(firstRow) * static_cast<size_t>(width_) * 4);
    repeatEdges(firstRow, endRow, rgba);
}

// Linear filtering at the picture's last column and row also reads the texels beyond them,
// which hold whatever the storage held before (another picture, when it is reused): copies of
// the edges keep that out of the picture's border.
void GLTexture::repeatEdges(int firstRow, int endRow, const uint8_t* rgba)
{
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    // Only when the storage has a column right of the picture: a 100-wide picture in 128-wide
    // storage gets column 99 copied into column 100 for the rows just sent.
    if (width_ < storageWidth_) {
        edgeColumn_.resize(static_cast<size_t>(endRow - firstRow) * 4);
        for (int y = firstRow; y < endRow; ++y)
            std::copy_n(rgba + static_cast<size_t>(y) * rowBytes + rowBytes - 4, 4,
                        edgeColumn_.begin() + static_cast<std::ptrdiff_t>(y - firstRow) * 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, width_, firstRow, 1, endRow - firstRow, GL_RGBA, GL_UNSIGNED_BYTE,
                        edgeColumn_.data());
    }
    // The spare row above the picture is refreshed only when this upload reached the picture's
    // last row and the storage has rows to spare.
    if (endRow < height_ || height_ >= storageHeight_)
        return;
    const uint8_t* lastRow = rgba + static_cast<size_t>(height_ - 1) * rowBytes;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height_, width_, 1, GL_RGBA, GL_UNSIGNED_BYTE, lastRow);
    // The corner texel beyond both edges takes the last row's last pixel.
    if (width_ < storageWidth_)
        glTexSubImage2D(GL_TEXTURE_2D, 0, width_, height_, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, lastRow + rowBytes - 4);
}
