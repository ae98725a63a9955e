/*
 * Draws into an 8-bit pixel buffer, either caller-supplied or owned, through a user-space
 * transform whose y axis points up while rows are stored top down. Fills, clears and image draws
 * pick their pixels with forEachCoveredRun, then source-over blend premultiplied 0–255 colour
 * through blend, which adapts it to the RGB, grey or alpha-only layout. fillMask takes
 * device-space coverage instead. Images are read through a Sampler, and an image that lands pixel
 * on pixel is blended row by row.
 */
#include "BitmapContext.h"

#include "Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Up to this many samples per axis average a pixel's footprint when an image is shrunk.
constexpr int kMaxSamplesPerAxis = 8;
// The largest buffer a context allocates itself.
constexpr uint64_t kMaxOwnedBytes = kImageMaxDecodePixels * 4;

// RGB means four bytes a pixel with alpha or padding last; grey and alpha-only use one byte a
// pixel.
bool layoutSupported(ColorModel model, ImageAlphaInfo info)
{
    switch (model) {
    case ColorModel::RGB: return info == kImageAlphaPremultipliedLast || info == kImageAlphaNoneSkipLast;
    case ColorModel::Grey: return info == kImageAlphaNone;
    case ColorModel::None: return info == kImageAlphaOnly;
    }
    return false;
}

// How many samples per axis average the footprint of one device pixel, from the length of one
// device step in image pixels.
int samplesFor(double imageStep)
{
    // The epsilon keeps a step of 2 plus rounding noise at 2 samples. A step of 2.5 gives 3
    // samples, anything at or under one image pixel gives 1, and the count is capped at 8.
    return int(std::clamp(std::ceil(imageStep - 1e-6), 1.0, double(kMaxSamplesPerAxis)));
}

// Adding 0.5 before truncation rounds to nearest, and the clamp holds out-of-range sums within
// 0..255.
uint8_t toByte(float value) { return uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

float unitClamp(double value) { return float(std::clamp(value, 0.0, 1.0)); }

// Calls visitRun(row, firstColumn, lastColumn) (last exclusive) for the runs of device pixels
// whose centres lie inside a user-space rectangle under a transform. A transform that keeps the
// axes covers a box, found by testing each column and each row once.
template <class VisitRun>
void forEachCoveredRun(int width, int height, const AffineTransform& ctm, const Rect& rect, VisitRun&& visitRun)
{
    const double x0 = RectGetMinX(rect), x1 = RectGetMaxX(rect), y0 = RectGetMinY(rect), y1 = RectGetMaxY(rect);
    // Also rejects a rectangle with a NaN edge, since the comparison is then false.
    if (!(x1 > x0 && y1 > y0))
        return;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Point corner : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
        const Point device = PointApplyAffineTransform(corner, ctm);
        minX = std::min(minX, device.x), maxX = std::max(maxX, device.x);
        minY = std::min(minY, device.y), maxY = std::max(maxY, device.y);
    }
    const int firstColumn = int(std::max(0.0, std::floor(minX)));
    const int lastColumn = int(std::min(double(width), std::ceil(maxX)));
    // Device y runs up from the bottom while rows run down, so device y maps to row height - y.
    // For height 100 and y spanning 10 to 30, the rows are 70 up to 90.
    const int firstRow = int(std::max(0.0, std::floor(height - maxY)));
    const int lastRow = int(std::min(double(height), std::ceil(height - minY)));
    const AffineTransform inverse = AffineTransformInvert(ctm);
    // A pixel is judged by its centre, taken back to user space.
    const auto userOf = [&](int column, int row) {
        return PointApplyAffineTransform({column + 0.5, height - row - 0.5}, inverse);
    };
    // The bounds are half-open, so two rectangles that share an edge never both cover the same
    // pixel centre.
    const auto insideX = [&](double x) { return x >= x0 && x < x1; };
    const auto insideY = [&](double y) { return y >= y0 && y < y1; };
    const auto covered = [&](int column, int row) {
        const Point user = userOf(column, row);
        return insideX(user.x) && insideY(user.y);
    };
    // With no shear or rotation the covered pixels form a box, so each edge is trimmed inward by
    // testing one row or one column instead of every pixel.
    if (ctm.b == 0 && ctm.c == 0) {
        // Here a column's user x does not depend on the row, nor a row's user y on the column.
        int left = firstColumn, right = lastColumn, top = firstRow, bottom = lastRow;
        while (left < right && !insideX(userOf(left, firstRow).x))
            ++left;
        while (right > left && !insideX(userOf(right - 1, firstRow).x))
            --right;
        while (top < bottom && !insideY(userOf(firstColumn, top).y))
            ++top;
        while (bottom > top && !insideY(userOf(firstColumn, bottom - 1).y))
            --bottom;
        for (int row = top; row < bottom && left < right; ++row)
            visitRun(row, left, right);
        return;
    }
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn;) {
            while (column < lastColumn && !covered(column, row))
                ++column;
            const int start = column;
            while (column < lastColumn && covered(column, row))
                ++column;
            if (column > start)
                visitRun(row, start, column);
        }
    }
}

// Whether the transform only moves by whole pixels and the rectangle is the image's pixel size
// at a whole position.
bool landsPixelOnPixel(const AffineTransform& ctm, const Rect& rect, const Image& image)
{
    // The comparisons are exact: a transform or origin off by any fraction takes the sampling path
    // instead.
    const auto whole = [](double value) { return value == std::floor(value); };
    return ctm.a == 1 && ctm.b == 0 && ctm.c == 0 && ctm.d == 1 && whole(ctm.tx) && whole(ctm.ty)
        && rect.size.width == image.pixelWidth() && rect.size.height == image.pixelHeight()
        && whole(rect.origin.x) && whole(rect.origin.y);
}

} // namespace

// Premultiplied RGBA source pixels, clamped at the edges. Premultiplied-last and
// none-skip-last images are read in place; other layouts are converted once.
class BitmapContext::Sampler {
public:
    // For the in-place layouts the image's bytes are borrowed, so the image must outlive the
    // sampler. Other layouts are copied row by row through copyRowRGBA into a packed buffer that
    // the sampler owns.
    Sampler(const Image& image) : width_(image.pixelWidth()), height_(image.pixelHeight())
    {
        const bool inPlace = image.colorModel() == ColorModel::RGB && image.bitsPerPixel() == 32
                          && (image.alphaInfo() == kImageAlphaPremultipliedLast
                              || image.alphaInfo() == kImageAlphaNoneSkipLast);
        if (inPlace) {
            pixels_ = image.bytes();
            stride_ = image.bytesPerRow();
            // Padding bytes may hold anything, so opaque makes every reader use 255 for alpha.
            opaque_ = image.alphaInfo() == kImageAlphaNoneSkipLast;
            return;
        }
        converted_.resize(size_t(width_) * size_t(height_) * 4);
        for (int y = 0; y < height_; ++y)
            image.copyRowRGBA(y, converted_.data() + size_t(y) * size_t(width_) * 4);
        pixels_ = converted_.data();
        stride_ = size_t(width_) * 4;
    }

    // Row y's pixels, four bytes each; alpha reads 255 when `opaque`.
    const uint8_t* row(int y) const { return at(0, y); }
    bool opaque() const { return opaque_; }

    // Adds the bilinear colour at image position (u, v) (v = 0 at the top edge) to `sum`.
    void addBilinear(double u, double v, float sum[4]) const
    {
        // Pixel centres sit at half-integer positions, so subtracting 0.5 gives the fractional
        // index between neighbours: u = 3.75 blends columns 3 and 4 with weight 0.25 on column 4.
        const double fx = u - 0.5, fy = v - 0.5;
        const double floorX = std::floor(fx), floorY = std::floor(fy);
        const float tx = float(fx - floorX), ty = float(fy - floorY);
        // Clamping repeats the edge pixels, so samples just outside the image take the edge
        // colour.
        const int xa = clampIndex(floorX, width_), xb = clampIndex(floorX + 1, width_);
        const int ya = clampIndex(floorY, height_), yb = clampIndex(floorY + 1, height_);
        const uint8_t* a = at(xa, ya);
        const uint8_t* b = at(xb, ya);
        const uint8_t* c = at(xa, yb);
        const uint8_t* d = at(xb, yb);
        for (int i = 0; i < 3; ++i) {
            const float top = a[i] + (b[i] - a[i]) * tx;
            const float bottom = c[i] + (d[i] - c[i]) * tx;
            sum[i] += top + (bottom - top) * ty;
        }
        if (opaque_) {
            sum[3] += 255;
        } else {
            const float top = a[3] + (b[3] - a[3]) * tx;
            const float bottom = c[3] + (d[3] - c[3]) * tx;
            sum[3] += top + (bottom - top) * ty;
        }
    }

    // Adds the colour of the pixel under (u, v); enough when many samples are averaged.
    void addNearest(double u, double v, float sum[4]) const
    {
        const uint8_t* p = at(clampIndex(std::floor(u), width_), clampIndex(std::floor(v), height_));
        sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += opaque_ ? 255 : p[3];
    }

private:
    static int clampIndex(double index, int size) { return int(std::clamp(index, 0.0, double(size - 1))); }
    const uint8_t* at(int x, int y) const { return pixels_ + size_t(y) * stride_ + size_t(x) * 4; }

    int width_;
    int height_;
    const uint8_t* pixels_ = nullptr;
    size_t stride_ = 0;
    bool opaque_ = false;
    std::vector<uint8_t> converted_;
};

LMRef<BitmapContext> BitmapContext::create(void* data, int width, int height, int bitsPerComponent,
                                           size_t bytesPerRow, ColorModel colorModel, ImageAlphaInfo alphaInfo)
{
    // Only 8-bit components are handled; any other depth fails before any allocation.
    if (bitsPerComponent != 8) {
        lmLog("BitmapContext: %d bits per component are not supported", bitsPerComponent);
        return nullptr;
    }
    return lmInit(new BitmapContext, [&](BitmapContext& context) {
        return context.initWith(data, width, height, bytesPerRow, colorModel, alphaInfo);
    });
}

bool BitmapContext::initWith(void* data, int width, int height, size_t bytesPerRow, ColorModel colorModel,
                             ImageAlphaInfo alphaInfo)
{
    if (width < 1 || height < 1) {
        lmLog("BitmapContext: invalid size %d x %d", width, height);
        return false;
    }
    if (!layoutSupported(colorModel, alphaInfo)) {
        lmLog("BitmapContext: unsupported layout (alpha info %d)", int(alphaInfo));
        return false;
    }
    bytesPerPixel_ = colorModel == ColorModel::RGB ? 4 : 1;
    const size_t packedRow = size_t(width) * size_t(bytesPerPixel_);
    // A stride of 0 asks for packed rows; a stride smaller than the packed width is refused below.
    if (bytesPerRow == 0)
        bytesPerRow = packedRow;
    if (bytesPerRow < packedRow) {
        lmLog("BitmapContext: %zu bytes per row are too few for %d pixels", bytesPerRow, width);
        return false;
    }
    // The size cap applies only when the context allocates; a caller's buffer is used as given.
    if (!data && uint64_t(bytesPerRow) * uint64_t(height) > kMaxOwnedBytes) {
        lmLog("BitmapContext: %d x %d pixels are too many", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    bytesPerRow_ = bytesPerRow;
    colorModel_ = colorModel;
    alphaInfo_ = alphaInfo;
    if (data) {
        data_ = static_cast<uint8_t*>(data);
    } else {
        ownedData_.assign(bytesPerRow * size_t(height), 0);
        data_ = ownedData_.data();
    }
    return true;
}

void BitmapContext::translateCTM(double tx, double ty) { ctm_ = AffineTransformTranslate(ctm_, tx, ty); }
void BitmapContext::scaleCTM(double sx, double sy) { ctm_ = AffineTransformScale(ctm_, sx, sy); }
void BitmapContext::rotateCTM(double angle) { ctm_ = AffineTransformRotate(ctm_, angle); }
// The argument comes first in the concatenation, so it is applied to user coordinates before the
// current transform.
void BitmapContext::concatCTM(const AffineTransform& transform) { ctm_ = AffineTransformConcat(transform, ctm_); }

void BitmapContext::setFillColor(double red, double green, double blue, double alpha)
{
    // Components are clamped to 0..1 and kept unpremultiplied; premultipliedFill scales them when
    // drawing.
    fill_[0] = unitClamp(red), fill_[1] = unitClamp(green), fill_[2] = unitClamp(blue), fill_[3] = unitClamp(alpha);
}

void BitmapContext::setGrayFillColor(double grey, double alpha) { setFillColor(grey, grey, grey, alpha); }

// Produces the fill colour premultiplied and scaled to 0..255, with coverage scaling alpha. Opaque
// red at alpha 0.5 and coverage 0.5 gives 63.75 for both red and alpha.
void BitmapContext::premultipliedFill(float coverage, float out[4]) const
{
    const float alpha = fill_[3] * coverage * 255.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = fill_[c] * alpha;
    out[3] = alpha;
}

void BitmapContext::clearRect(const Rect& rect)
{
    forEachCoveredRun(width_, height_, ctm_, rect, [&](int row, int first, int last) {
        // Clearing overwrites rather than blends, so every covered pixel becomes zero in every
        // channel.
        std::memset(pixel(first, row), 0, size_t(last - first) * size_t(bytesPerPixel_));
    });
}

void BitmapContext::fillRect(const Rect& rect)
{
    float colour[4];
    premultipliedFill(1, colour);
    forEachCoveredRun(width_, height_, ctm_, rect, [&](int row, int first, int last) {
        for (int column = first; column < last; ++column)
            blend(pixel(column, row), colour);
    });
}

void BitmapContext::drawImage(const Rect& rect, const Image& image)
{
    // A negative width or height only changes the sign. The image is still mapped from the
    // rectangle's min-x, max-y corner, so it is not mirrored.
    const double width = std::abs(rect.size.width), height = std::abs(rect.size.height);
    const double determinant = ctm_.a * ctm_.d - ctm_.b * ctm_.c;
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height) && determinant != 0))
        return;
    const Sampler sampler(image);
    if (landsPixelOnPixel(ctm_, rect, image)) {
        drawPixelOnPixel(rect, sampler);
        return;
    }
    const double x0 = RectGetMinX(rect), y1 = RectGetMaxY(rect);
    const double uPerX = image.pixelWidth() / width;
    const double vPerY = image.pixelHeight() / height;
    const AffineTransform inverse = AffineTransformInvert(ctm_);
    // Gives the distance, in image pixels, that one device step along x covers, found by taking
    // that step back to user space through the inverse and scaling it. Drawing a 100-pixel-wide
    // image 25 units wide with an identity transform gives 4, so 4 samples are taken along that
    // axis.
    const int samplesX = samplesFor(std::hypot(inverse.a * uPerX, inverse.b * vPerY));
    const int samplesY = samplesFor(std::hypot(inverse.c * uPerX, inverse.d * vPerY));
    const float weight = 1.0f / float(samplesX * samplesY);
    // A single sample per pixel is interpolated bilinearly; when several samples are averaged,
    // each takes the nearest pixel.
    const bool averaging = samplesX * samplesY > 1;
    const auto drawPixel = [&](int column, int row) {
        float sum[4] = {0, 0, 0, 0};
        for (int sy = 0; sy < samplesY; ++sy) {
            for (int sx = 0; sx < samplesX; ++sx) {
                // Samples sit at the centres of an even samplesX by samplesY grid inside the
                // device pixel, in device coordinates with y up.
                const Point device{column + (sx + 0.5) / samplesX, height_ - row - (sy + 0.5) / samplesY};
                const Point user = PointApplyAffineTransform(device, inverse);
                // v counts down from the rectangle's top edge, since image rows run top down.
                const double u = (user.x - x0) * uPerX, v = (y1 - user.y) * vPerY;
                if (averaging)
                    sampler.addNearest(u, v, sum);
                else
                    sampler.addBilinear(u, v, sum);
            }
        }
        for (float& component : sum)
            component *= weight;
        blend(pixel(column, row), sum);
    };
    forEachCoveredRun(width_, height_, ctm_, rect, [&](int row, int first, int last) {
        for (int column = first; column < last; ++column)
            drawPixel(column, row);
    });
}

// Each covered pixel's centre falls on an image pixel's centre, where the bilinear sample is
// that pixel itself: the rows are blended straight across.
void BitmapContext::drawPixelOnPixel(const Rect& rect, const Sampler& sampler)
{
    // With unit scale and whole offsets, device column = image column + shiftX exactly, so the int
    // conversion loses nothing.
    const int shiftX = int(ctm_.tx + RectGetMinX(rect));
    // Image row = device row + shiftY. For a context 100 high, ty 0 and a rectangle from y 10 to
    // 30, shiftY is -70, so device row 70 reads image row 0.
    const int shiftY = int(ctm_.ty + RectGetMaxY(rect)) - height_;
    forEachCoveredRun(width_, height_, ctm_, rect, [&](int row, int first, int last) {
        const uint8_t* source = sampler.row(row + shiftY) + size_t(first - shiftX) * 4;
        for (int column = first; column < last; ++column, source += 4)
            blendPixel(pixel(column, row), source, sampler.opaque());
    });
}

void BitmapContext::blendPixel(uint8_t* target, const uint8_t* source, bool opaque) const
{
    // An opaque source pixel is copied outright, which equals source-over blending for
    // premultiplied colour. Grey or alpha-only targets and translucent pixels go through blend
    // instead.
    const uint8_t alpha = opaque ? 255 : source[3];
    if (alpha == 255 && colorModel_ == ColorModel::RGB) {
        std::memcpy(target, source, 3);
        target[3] = 255;
        return;
    }
    const float premultiplied[4] = {float(source[0]), float(source[1]), float(source[2]), float(alpha)};
    blend(target, premultiplied);
}

void BitmapContext::fillMask(int left, int top, const uint8_t* mask, int maskWidth, int maskHeight,
                             size_t maskPitch, const PixelClip& clip)
{
    // The drawn area is the intersection of the mask's placement, the clip and the context, all in
    // device rows counted from the top.
    const int firstColumn = std::max({left, clip.left, 0});
    const int lastColumn = std::min({left + maskWidth, clip.right, width_});
    const int firstRow = std::max({top, clip.top, 0});
    const int lastRow = std::min({top + maskHeight, clip.bottom, height_});
    for (int row = firstRow; row < lastRow; ++row) {
        // Rows and columns are indexed relative to the mask's top-left placement, so a mask partly
        // outside the context or clip reads only its visible part.
        const uint8_t* coverage = mask + size_t(row - top) * maskPitch;
        for (int column = firstColumn; column < lastColumn; ++column) {
            const uint8_t value = coverage[column - left];
            if (value == 0)
                continue;
            float colour[4];
            premultipliedFill(value / 255.0f, colour);
            blend(pixel(column, row), colour);
        }
    }
}

void BitmapContext::blend(uint8_t* target, const float source[4]) const
{
    // Source-over with premultiplied colour: each channel becomes source + target × (1 − source
    // alpha), so a source alpha of 255 replaces the target outright.
    const float keep = 1.0f - source[3] / 255.0f;
    switch (colorModel_) {
    case ColorModel::None:
        target[0] = toByte(source[3] + target[0] * keep);
        return;
    case ColorModel::Grey: {
        // Grey takes the premultiplied colour's luma with the common 0.299, 0.587, 0.114 weights.
        const float grey = 0.299f * source[0] + 0.587f * source[1] + 0.114f * source[2];
        target[0] = toByte(grey + target[0] * keep);
        return;
    }
    case ColorModel::RGB:
        for (int c = 0; c < 3; ++c)
            target[c] = toByte(source[c] + target[c] * keep);
        target[3] = alphaInfo_ == kImageAlphaNoneSkipLast ? 255 : toByte(source[3] + target[3] * keep);
        return;
    }
}

LMRef<Image> BitmapContext::makeImage() const
{
    // Copies each row's pixels without the stride padding, so the image gets tightly packed rows
    // in a new buffer of its own.
    const size_t packedRow = size_t(width_) * size_t(bytesPerPixel_);
    std::vector<uint8_t> pixels(packedRow * size_t(height_));
    for (int row = 0; row < height_; ++row)
        std::memcpy(pixels.data() + size_t(row) * packedRow, data_ + size_t(row) * bytesPerRow_, packedRow);
    return Image::imageWithPixels(width_, height_, 8, bytesPerPixel_ * 8, packedRow, colorModel_, alphaInfo_,
                                  std::move(pixels));
}

std::string BitmapContext::description() const
{
    return lmFormat("<BitmapContext = %p | %d x %d | alpha info %d>", static_cast<const void*>(this), width_,
                    height_, int(alphaInfo_));
}
