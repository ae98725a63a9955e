#pragma once
// A drawing target over 8-bit pixel memory: clear, fill and draw images through a current
// transform, then read the pixels or make an image of them.
//
// Coordinates: user space goes through the current transform (identity at creation) into
// device space, whose unit is one pixel, origin the bottom-left corner and y pointing up.
// Memory row 0 is the top row, so device y runs from the last row (y = 0) to row 0
// (y = height). A context that should work top-down is translated by (0, height) and scaled
// by (1, −1) first.
//
// Targets (colour model, alpha info, 8 bits per component):
//   RGB  + premultiplied-last : bytes R, G, B, A, colour premultiplied by alpha;
//   RGB  + none-skip-last     : bytes R, G, B, X; drawing writes 255 into X;
//   None + alpha-only         : one alpha byte per pixel;
//   Grey + none               : one grey byte per pixel.
// Drawing composites source-over with premultiplied colours; on targets without alpha the
// source's alpha blends over the colour already there.

#include "AffineTransform.h"
#include "Image.h"

#include <cstdint>
#include <vector>

class BitmapContext : public LMObject {
public:
    // A context over `data` (rows `bytesPerRow` apart; 0 = tightly packed), which stays the
    // caller's and must outlive the context; with null data the context owns a zeroed buffer.
    // Null, with a log line, for a size below 1, a bits-per-component other than 8, a layout
    // not listed above, or rows shorter than a packed row.
    static LMRef<BitmapContext> create(void* data, int width, int height, int bitsPerComponent,
                                       size_t bytesPerRow, ColorModel colorModel, ImageAlphaInfo alphaInfo);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerComponent() const { return 8; }
    int bitsPerPixel() const { return bytesPerPixel_ * 8; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    ColorModel colorModel() const { return colorModel_; }
    ImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    uint8_t* data() const { return data_; }

    // The current transform from user space to device space.
    const AffineTransform& ctm() const { return ctm_; }
    void setCTM(const AffineTransform& transform) { ctm_ = transform; }
    // Each of these acts on user coordinates before the current transform does.
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double angle);
    void concatCTM(const AffineTransform& transform);

    // The colour fills and text use; components 0..1 (clamped), straight (not premultiplied).
    // Starts as opaque black.
    void setFillColor(double red, double green, double blue, double alpha);
    void setGrayFillColor(double grey, double alpha);

    // Sets every pixel whose centre the transformed rectangle covers to zero (transparent black).
    void clearRect(const Rect& rect);
    // Composites the fill colour over every pixel whose centre the transformed rectangle covers.
    void fillRect(const Rect& rect);
    // Draws the image's pixel grid into the rectangle: its top row along the rectangle's
    // high-y edge, as on the platform, so that with the identity transform it lands upright in
    // memory. The image's orientation is not applied (transform the context for that).
    // Bilinear sampling, averaged over the footprint when shrinking.
    void drawImage(const Rect& rect, const Image& image);

    // Composites the fill colour, weighted by an 8-bit coverage mask, at device pixels: mask
    // row 0 lands on memory row `top`, mask column 0 on column `left`, clipped to the context
    // and to `clip` (memory columns/rows, right and bottom exclusive). Text drawing uses it.
    struct PixelClip { int left, top, right, bottom; };
    void fillMask(int left, int top, const uint8_t* mask, int maskWidth, int maskHeight, size_t maskPitch,
                  const PixelClip& clip);

    // An image of the current pixels (copied), with this context's layout.
    LMRef<Image> makeImage() const;

    std::string description() const override;

protected:
    BitmapContext() = default;

private:
    bool initWith(void* data, int width, int height, size_t bytesPerRow, ColorModel colorModel,
                  ImageAlphaInfo alphaInfo);
    uint8_t* pixel(int column, int row) const { return data_ + row * bytesPerRow_ + column * bytesPerPixel_; }
    // Premultiplied RGBA pixels of an image, read where they lie when their layout allows.
    class Sampler;
    void drawPixelOnPixel(const Rect& rect, const Sampler& sampler);
    void blend(uint8_t* target, const float premultiplied[4]) const;
    // Blends one premultiplied RGBA source pixel (alpha taken as 255 when `opaque`); an opaque
    // pixel on an RGB target is a copy.
    void blendPixel(uint8_t* target, const uint8_t* source, bool opaque) const;
    void premultipliedFill(float coverage, float out[4]) const;

    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 4;
    size_t bytesPerRow_ = 0;
    ColorModel colorModel_ = ColorModel::RGB;
    ImageAlphaInfo alphaInfo_ = kImageAlphaPremultipliedLast;
    uint8_t* data_ = nullptr;
    std::vector<uint8_t> ownedData_;
    AffineTransform ctm_;
    float fill_[4] = {0, 0, 0, 1};
};
