#pragma once
// The platform image: an immutable, reference-counted grid of 8-bit pixels together with the
// scale and orientation it is shown with. Decodes PNG and JPEG, encodes PNG and JPEG.
//
// Pixel memory: row 0 is the top row of the picture; rows are `bytesPerRow()` bytes apart.
//
// Decoded images come in one of three canonical forms:
//   - any picture with alpha (an alpha channel or a PNG transparency chunk): RGB,
//     32 bits per pixel, alpha premultiplied-last (bytes R, G, B, A, colour times alpha);
//   - an opaque colour picture: RGB, 32 bits per pixel, alpha none-skip-last (bytes R, G, B, 255);
//   - an opaque grey picture: grey, 8 bits per pixel, alpha none.
// Images made from raw pixels may also hold 24-bit RGB (alpha none), 32-bit RGBA in any of
// the first/last layouts, 16-bit grey + alpha, or an 8-bit alpha-only mask.

#include "LMObject.h"
#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The colour space of an image or bitmap context. None means an alpha-only mask.
enum class ColorModel { None, Grey, RGB };

// The platform's alpha-info numbering (also used in bitmap-info arguments).
enum ImageAlphaInfo : int32_t {
    kImageAlphaNone = 0,
    kImageAlphaPremultipliedLast = 1,
    kImageAlphaPremultipliedFirst = 2,
    kImageAlphaLast = 3,
    kImageAlphaFirst = 4,
    kImageAlphaNoneSkipLast = 5,
    kImageAlphaNoneSkipFirst = 6,
    kImageAlphaOnly = 7,
};

// The platform's orientation numbering: how the pixel grid is turned to show it upright.
enum ImageOrientation : int32_t {
    kImageOrientationUp = 0,
    kImageOrientationDown = 1,
    kImageOrientationLeft = 2,
    kImageOrientationRight = 3,
    kImageOrientationUpMirrored = 4,
    kImageOrientationDownMirrored = 5,
    kImageOrientationLeftMirrored = 6,
    kImageOrientationRightMirrored = 7,
};

// EXIF orientation tag 1..8 to the platform numbering; other values give up.
ImageOrientation imageOrientationFromExif(int exifOrientation);

// Decoding refuses pictures with more pixels than this.
inline constexpr uint64_t kImageMaxDecodePixels = 100'000'000;

// How far a decode may shrink a large picture, by one whole factor for both directions: the
// result keeps at least `longSide` pixels on its long side and `shortSide` on its short one.
// JPEG shrinks by 1/2, 1/4 or 1/8 in the library's DCT; PNG by any factor (an interlaced one
// by 3 or more), each pixel the mean of its block (premultiplied), as the rows arrive, so that
// memory stays near the small picture's. Zero for both: full size.
struct DecodeTarget {
    int longSide = 0;
    int shortSide = 0;
};

// One pixel as premultiplied R, G, B, A bytes.
struct PixelRGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const PixelRGBA&, const PixelRGBA&) = default;
};

class Image : public LMObject {
public:
    // Decode PNG or JPEG (told apart by their signatures). Null, with one log line, for a file
    // that cannot be read, an unknown format, corrupt or truncated data, or a picture above
    // kImageMaxDecodePixels (or the smaller `maxPixels` a caller gives for data from outside).
    // A JPEG's EXIF orientation becomes the image's orientation.
    static LMRef<Image> imageWithContentsOfFile(const std::string& path, double scale = 1);
    static LMRef<Image> imageWithData(const uint8_t* bytes, size_t length, double scale = 1,
                                      uint64_t maxPixels = kImageMaxDecodePixels);
    // The same, possibly at reduced size (see DecodeTarget); `error`, when given, receives the
    // reason of a failure in words a user can be shown.
    static LMRef<Image> imageWithContentsOfFile(const std::string& path, DecodeTarget target,
                                                std::string* error = nullptr);
    static LMRef<Image> imageWithData(const uint8_t* bytes, size_t length, DecodeTarget target,
                                      std::string* error = nullptr);
    static LMRef<Image> imageWithData(const std::vector<uint8_t>& bytes, double scale = 1,
                                      uint64_t maxPixels = kImageMaxDecodePixels);

    // Wraps raw 8-bit pixels (row 0 = top row), taking the buffer. Null, with a log line, for a
    // layout this class does not hold (see the header comment), for sizes below 1, or for a
    // buffer shorter than bytesPerRow × (height − 1) + width × bytes per pixel.
    static LMRef<Image> imageWithPixels(int width, int height, int bitsPerComponent, int bitsPerPixel,
                                        size_t bytesPerRow, ColorModel colorModel, ImageAlphaInfo alphaInfo,
                                        std::vector<uint8_t> pixels, double scale = 1,
                                        ImageOrientation orientation = kImageOrientationUp);

    // The same pixels shown with another scale and orientation (the pixels are shared).
    static LMRef<Image> imageWithImage(const Image& image, double scale, ImageOrientation orientation);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    int bitsPerComponent() const { return 8; }
    int bitsPerPixel() const { return bitsPerPixel_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    ColorModel colorModel() const { return colorModel_; }
    ImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    // True for the premultiplied and straight alpha layouts and for alpha-only masks.
    bool hasAlpha() const;
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // Size in points: pixels / scale, width and height swapped for the left and right orientations.
    Size size() const;

    const uint8_t* bytes() const { return pixels_->data(); }
    size_t byteCount() const { return pixels_->size(); }

    // The pixel at column x, row y (row 0 = top) as premultiplied RGBA; grey is spread over
    // R, G, B and a mask gives black with its alpha. Outside the grid: all zero.
    PixelRGBA pixelAt(int x, int y) const;
    // One whole row in premultiplied RGBA (width × 4 bytes written to `out`).
    void copyRowRGBA(int y, uint8_t* out) const;

    // Encoded data of the pixel grid (orientation is not applied); empty on failure. PNG keeps
    // alpha (straight, as the format wants); JPEG drops it (colours stay premultiplied, that is,
    // the picture over black). JPEG quality runs from 0 (smallest) to 1 (best).
    // A picture kept for the user (a saved sketch) may drop an alpha channel that every pixel
    // holds at 255: a quarter fewer bytes to filter and compress, and the same picture. Pictures
    // the engine reads back keep it, since a texture's alpha decides how it blends.
    enum class PngAlpha { Keep, DropWhenOpaque };
    std::vector<uint8_t> pngRepresentation(PngAlpha alpha = PngAlpha::Keep) const;
    std::vector<uint8_t> jpegRepresentation(double quality) const;
    // The same, written to a file through writeFileAtomically; false, with a log line, on failure.
    // A new file is readable as the user's umask allows, like any picture: the bundle's generated
    // images must be readable by whoever runs the program, not only by whoever built it.
    [[nodiscard]] bool writePNGToFile(const std::string& path) const;
    [[nodiscard]] bool writeJPEGToFile(const std::string& path, double quality) const;

    std::string description() const override;

protected:
    Image() = default;

private:
    // `path`: the file the bytes were read from, which a refusal names; none for data.
    static LMRef<Image> decode(const uint8_t* bytes, size_t length, double scale, uint64_t maxPixels,
                               DecodeTarget target, std::string* reason, const std::string* path = nullptr);
    bool initWithPixels(int width, int height, int bitsPerPixel, size_t bytesPerRow, ColorModel colorModel,
                        ImageAlphaInfo alphaInfo, std::shared_ptr<const std::vector<uint8_t>> pixels,
                        double scale, ImageOrientation orientation);
    void convertToRGBA(const uint8_t* in, int count, uint8_t* out) const;

    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    size_t bytesPerRow_ = 0;
    ColorModel colorModel_ = ColorModel::RGB;
    ImageAlphaInfo alphaInfo_ = kImageAlphaNone;
    double scale_ = 1;
    ImageOrientation orientation_ = kImageOrientationUp;
    std::shared_ptr<const std::vector<uint8_t>> pixels_;
};
