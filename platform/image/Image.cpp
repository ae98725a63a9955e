/*
 * Reads PNG or JPEG files or memory, decodes them through the codecs and wraps the result, or raw
 * caller pixels, in an immutable image. Every public factory ends in initWithPixels, which
 * validates size, layout, buffer length, scale and orientation before setting any field. Pixels
 * sit in a shared const buffer, so imageWithImage can share one grid between images. Reads convert
 * any stored layout to premultiplied RGBA, and the encoders hand the image to the PNG or JPEG
 * codec.
 */
#include "Image.h"

#include "Codecs.h"
#include "Log.h"
#include "foundation/FileSystem.h"

#include <algorithm>

namespace {

// The cap, 512 MiB, handed to readWholeFile once a signature has matched.
constexpr uint64_t kMaxFileBytes = 512ull << 20;
// The longest signature told apart (PNG's); a file is read whole only after its start matched.
constexpr size_t kSignatureBytes = 8;
// Serves both as the log text and as the reason a user is shown.
constexpr const char* kUnknownFormat = "not a PNG or JPEG picture";

// The codec tests take unsigned bytes, so the string's chars are reinterpreted rather than copied.
bool hasImageSignature(const std::string& start)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(start.data());
    return image_codecs::isPng(bytes, start.size()) || image_codecs::isJpeg(bytes, start.size());
}

// Reads a picture file whole only once its first bytes showed a PNG or JPEG signature: a file that
// is no picture costs a few bytes, however large it is. False, logged with the file and the reason
// (`error`, when given, receives it in words a user can be shown).
bool readPictureFile(const std::string& path, std::string& bytes, std::string* error)
{
    // A start without a signature skips the whole-file read, so `read` stays true and the
    // unknown-format branch below reports it.
    std::string reason;
    const bool read = readFileStart(path, kSignatureBytes, bytes, &reason)
                      && (!hasImageSignature(bytes) || readWholeFile(path, bytes, &reason, kMaxFileBytes));
    if (!read) {
        lmLog("Image: cannot read %s: %s", lmLoggablePath(path).c_str(), reason.c_str());
        if (error)
            *error = "the file cannot be read";
        return false;
    }
    if (!hasImageSignature(bytes)) {
        lmLog("Image: %s is %s", lmLoggablePath(path).c_str(), kUnknownFormat);
        if (error)
            *error = kUnknownFormat;
        return false;
    }
    return true;
}

// Rounds to nearest rather than down: colour 255 at alpha 255 gives (65025 + 127) / 255 = 255, and
// 200 at alpha 128 gives 25727 / 255 = 100.
uint8_t premultiply(unsigned colour, unsigned alpha) { return uint8_t((colour * alpha + 127) / 255); }

// Where the colour and alpha bytes of a 32-bit pixel sit, and how alpha reads.
struct Layout32 {
    int colour;   // offset of R (G and B follow)
    int alpha;    // offset of the alpha or skip byte
    bool premultiplied;
    bool skip;
};

// Premultiplied-last and every value not listed fall to the default, bytes R, G, B, A already
// premultiplied.
Layout32 layout32(ImageAlphaInfo info)
{
    switch (info) {
    case kImageAlphaPremultipliedFirst: return {1, 0, true, false};
    case kImageAlphaFirst: return {1, 0, false, false};
    case kImageAlphaNoneSkipFirst: return {1, 0, false, true};
    case kImageAlphaLast: return {0, 3, false, false};
    case kImageAlphaNoneSkipLast: return {0, 3, false, true};
    default: return {0, 3, true, false};
    }
}

// 32-bit RGB accepts the six first/last alpha infos, 1 through 6; grey pairs 8 bits with no alpha
// and 16 bits with alpha last; a mask is only 8-bit alpha-only.
bool layoutSupported(ColorModel model, int bitsPerPixel, ImageAlphaInfo info)
{
    switch (model) {
    case ColorModel::RGB:
        return (bitsPerPixel == 24 && info == kImageAlphaNone)
            || (bitsPerPixel == 32 && info >= kImageAlphaPremultipliedLast && info <= kImageAlphaNoneSkipFirst);
    case ColorModel::Grey:
        return (bitsPerPixel == 8 && info == kImageAlphaNone)
            || (bitsPerPixel == 16 && (info == kImageAlphaLast || info == kImageAlphaPremultipliedLast));
    case ColorModel::None:
        return bitsPerPixel == 8 && info == kImageAlphaOnly;
    }
    return false;
}

// The last row needs only its pixels, the others a whole stride each; no product may overflow.
bool bufferHolds(size_t size, size_t bytesPerRow, size_t packedRow, int height)
{
    // Checked by division rather than multiplying: width 10 RGBA (packed row 40), stride 48,
    // height 3 needs 48 × 2 + 40 = 136 bytes; size 136 gives (136 − 40) / 2 = 48, which passes,
    // while 135 gives 47 and fails.
    return size >= packedRow && (height == 1 || bytesPerRow <= (size - packedRow) / size_t(height - 1));
}

} // namespace

bool image_codecs::keepsTarget(int width, int height, DecodeTarget target, int factor)
{
    // A target of zeros or negatives allows no shrinking at all.
    if (target.longSide <= 0 && target.shortSide <= 0)
        return factor == 1;
    const int longSide = std::max(width, height), shortSide = std::min(width, height);
    // Sides are divided rounding up: 1000 × 600 by 4 gives 250 × 150, which keeps a {200, 100}
    // target, while by 8 it gives 125 × 75 and loses it.
    return (longSide + factor - 1) / factor >= target.longSide && (shortSide + factor - 1) / factor >= target.shortSide;
}

// Indexed by tag − 1, so tag 6 maps to kImageOrientationRight; tags outside 1..8 show the grid as
// stored.
ImageOrientation imageOrientationFromExif(int exifOrientation)
{
    static constexpr ImageOrientation kFromExif[] = {
        kImageOrientationUp, kImageOrientationUpMirrored, kImageOrientationDown,
        kImageOrientationDownMirrored, kImageOrientationLeftMirrored, kImageOrientationRight,
        kImageOrientationRightMirrored, kImageOrientationLeft};
    if (exifOrientation < 1 || exifOrientation > 8)
        return kImageOrientationUp;
    return kFromExif[exifOrientation - 1];
}

// An empty target keeps full size; there is no error out-parameter, but the path is passed so a
// decode failure is logged with the file's name.
LMRef<Image> Image::imageWithContentsOfFile(const std::string& path, double scale)
{
    std::string bytes;
    if (!readPictureFile(path, bytes, nullptr))
        return nullptr;
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scale, kImageMaxDecodePixels, {},
                  nullptr, &path);
}

// Reduced-size decodes always get scale 1.
LMRef<Image> Image::imageWithContentsOfFile(const std::string& path, DecodeTarget target, std::string* error)
{
    std::string bytes;
    if (!readPictureFile(path, bytes, error))
        return nullptr;
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1, kImageMaxDecodePixels, target,
                  error, &path);
}

LMRef<Image> Image::imageWithData(const std::vector<uint8_t>& bytes, double scale, uint64_t maxPixels)
{
    return imageWithData(bytes.data(), bytes.size(), scale, maxPixels);
}

LMRef<Image> Image::imageWithData(const uint8_t* bytes, size_t length, double scale, uint64_t maxPixels)
{
    // No path is given, so a failure is logged with the byte count.
    return decode(bytes, length, scale, maxPixels, {}, nullptr);
}

LMRef<Image> Image::imageWithData(const uint8_t* bytes, size_t length, DecodeTarget target, std::string* error)
{
    return decode(bytes, length, 1, kImageMaxDecodePixels, target, error);
}

LMRef<Image> Image::decode(const uint8_t* bytes, size_t length, double scale, uint64_t maxPixels,
                           DecodeTarget target, std::string* reason, const std::string* path)
{
    image_codecs::Decoded decoded;
    std::string error;
    bool ok = false;
    // The signatures decide the codec, PNG tested first; data with neither fails with the same
    // reason the file readers give.
    if (image_codecs::isPng(bytes, length))
        ok = image_codecs::decodePng(bytes, length, maxPixels, target, decoded, error);
    else if (image_codecs::isJpeg(bytes, length))
        ok = image_codecs::decodeJpeg(bytes, length, maxPixels, target, decoded, error);
    else
        error = kUnknownFormat;
    // The codec's reason is moved out only when the caller asked for it; it is always logged.
    if (!ok) {
        if (path)
            lmLog("Image: cannot decode %s: %s", lmLoggablePath(*path).c_str(), error.c_str());
        else
            lmLog("Image: cannot decode %zu bytes: %s", length, error.c_str());
        if (reason)
            *reason = std::move(error);
        return nullptr;
    }
    // Codec output is tightly packed: 32 bits per pixel at width 100 gives 400 bytes per row.
    const size_t bytesPerRow = size_t(decoded.width) * size_t(decoded.bitsPerPixel / 8);
    return imageWithPixels(decoded.width, decoded.height, 8, decoded.bitsPerPixel, bytesPerRow, decoded.colorModel,
                           decoded.alphaInfo, std::move(decoded.pixels), scale, decoded.orientation);
}

LMRef<Image> Image::imageWithPixels(int width, int height, int bitsPerComponent, int bitsPerPixel,
                                    size_t bytesPerRow, ColorModel colorModel, ImageAlphaInfo alphaInfo,
                                    std::vector<uint8_t> pixels, double scale, ImageOrientation orientation)
{
    // Refused before any image object is allocated.
    if (bitsPerComponent != 8) {
        lmLog("Image: %d bits per component are not supported", bitsPerComponent);
        return nullptr;
    }
    // The vector is moved into a shared const buffer that images made by imageWithImage can then
    // share without copying.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(pixels));
    return lmInit(new Image, [&](Image& image) {
        return image.initWithPixels(width, height, bitsPerPixel, bytesPerRow, colorModel, alphaInfo,
                                    std::move(shared), scale, orientation);
    });
}

LMRef<Image> Image::imageWithImage(const Image& source, double scale, ImageOrientation orientation)
{
    return lmInit(new Image, [&](Image& image) {
        // The source's shared pointer is passed, so both images hold one buffer; its layout checks
        // run again, now with the new scale and orientation.
        return image.initWithPixels(source.width_, source.height_, source.bitsPerPixel_, source.bytesPerRow_,
                                    source.colorModel_, source.alphaInfo_, source.pixels_, scale, orientation);
    });
}

bool Image::initWithPixels(int width, int height, int bitsPerPixel, size_t bytesPerRow, ColorModel colorModel,
                           ImageAlphaInfo alphaInfo, std::shared_ptr<const std::vector<uint8_t>> pixels,
                           double scale, ImageOrientation orientation)
{
    // Fields are set only after every check below has passed, so a refused object keeps its
    // defaults.
    if (width < 1 || height < 1) {
        lmLog("Image: invalid size %d x %d", width, height);
        return false;
    }
    if (!layoutSupported(colorModel, bitsPerPixel, alphaInfo)) {
        lmLog("Image: unsupported layout (%d bits per pixel, alpha info %d)", bitsPerPixel, int(alphaInfo));
        return false;
    }
    const size_t packedRow = size_t(width) * size_t(bitsPerPixel / 8);
    // The first test keeps a stride shorter than a packed row from passing bufferHolds, where such
    // rows would overlap.
    if (bytesPerRow < packedRow || !bufferHolds(pixels->size(), bytesPerRow, packedRow, height)) {
        lmLog("Image: %zu bytes are too few for %d x %d pixels, %zu bytes per row", pixels->size(), width, height,
              bytesPerRow);
        return false;
    }
    // Written as `!(scale > 0)` so that NaN is refused along with zero and negatives.
    if (!(scale > 0) || orientation < kImageOrientationUp || orientation > kImageOrientationRightMirrored) {
        lmLog("Image: invalid scale %g or orientation %d", scale, int(orientation));
        return false;
    }
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    bytesPerRow_ = bytesPerRow;
    colorModel_ = colorModel;
    alphaInfo_ = alphaInfo;
    pixels_ = std::move(pixels);
    scale_ = scale;
    orientation_ = orientation;
    return true;
}

bool Image::hasAlpha() const
{
    // Infos 1 through 4 carry alpha; none and the two skip layouts do not.
    return (alphaInfo_ >= kImageAlphaPremultipliedLast && alphaInfo_ <= kImageAlphaFirst)
        || alphaInfo_ == kImageAlphaOnly;
}

Size Image::size() const
{
    // A 300 × 200 grid at scale 2 is 150 × 100 points; turned left or right it becomes 100 × 150.
    const Size points{width_ / scale_, height_ / scale_};
    switch (orientation_) {
    case kImageOrientationLeft:
    case kImageOrientationRight:
    case kImageOrientationLeftMirrored:
    case kImageOrientationRightMirrored:
        return {points.height, points.width};
    default:
        return points;
    }
}

// Writes `count` premultiplied RGBA pixels from `count` stored pixels; `out` must hold count × 4
// bytes.
void Image::convertToRGBA(const uint8_t* in, int count, uint8_t* out) const
{
    if (colorModel_ == ColorModel::None) {
        // A mask becomes black with the mask's value as alpha.
        for (int x = 0; x < count; ++x, out += 4)
            out[0] = out[1] = out[2] = 0, out[3] = in[x];
        return;
    }
    if (colorModel_ == ColorModel::Grey) {
        const int step = bitsPerPixel_ / 8;
        // Straight grey alpha is premultiplied here; premultiplied grey is copied; 8-bit grey
        // counts as opaque.
        const bool straight = alphaInfo_ == kImageAlphaLast;
        for (int x = 0; x < count; ++x, in += step, out += 4) {
            const uint8_t alpha = step == 2 ? in[1] : 255;
            out[0] = out[1] = out[2] = straight ? premultiply(in[0], alpha) : in[0];
            out[3] = alpha;
        }
        return;
    }
    if (bitsPerPixel_ == 24) {
        for (int x = 0; x < count; ++x, in += 3, out += 4)
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
        return;
    }
    const Layout32 layout = layout32(alphaInfo_);
    // Premultiplied-last is already the output form, so the whole run is one bulk copy.
    if (layout.colour == 0 && layout.premultiplied) { // the bytes wanted already: snapshots of the canvas
        std::copy_n(in, size_t(count) * 4, out);
        return;
    }
    // Skip layouts keep their colour and read alpha as 255; straight layouts are premultiplied, so
    // a straight alpha-first pixel with A 128 and R 200 gives R 100 and A 128.
    const bool keepColour = layout.premultiplied || layout.skip;
    for (int x = 0; x < count; ++x, in += 4, out += 4) {
        const uint8_t alpha = layout.skip ? 255 : in[layout.alpha];
        for (int c = 0; c < 3; ++c)
            out[c] = keepColour ? in[layout.colour + c] : premultiply(in[layout.colour + c], alpha);
        out[3] = alpha;
    }
}

void Image::copyRowRGBA(int y, uint8_t* out) const
{
    // `y` is not checked here, so it must lie in 0..height − 1, and `out` must hold width × 4
    // bytes.
    convertToRGBA(bytes() + size_t(y) * bytesPerRow_, width_, out);
}

PixelRGBA Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    uint8_t rgba[4];
    // The byte offset is the row times the stride plus the column times bytes per pixel, computed
    // in size_t.
    convertToRGBA(bytes() + size_t(y) * bytesPerRow_ + size_t(x) * size_t(bitsPerPixel_ / 8), 1, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<uint8_t> Image::pngRepresentation(PngAlpha alpha) const
{
    std::vector<uint8_t> data;
    std::string error;
    // Only DropWhenOpaque lets the codec leave out an alpha channel that every pixel holds at 255.
    if (!image_codecs::encodePng(*this, alpha == PngAlpha::DropWhenOpaque, data, error)) {
        lmLog("Image: PNG encoding failed: %s", error.c_str());
        // Cleared so that a failure always returns empty, whatever the codec had written.
        data.clear();
    }
    return data;
}

std::vector<uint8_t> Image::jpegRepresentation(double quality) const
{
    std::vector<uint8_t> data;
    std::string error;
    if (!image_codecs::encodeJpeg(*this, quality, data, error)) {
        lmLog("Image: JPEG encoding failed: %s", error.c_str());
        data.clear();
    }
    return data;
}

bool Image::writePNGToFile(const std::string& path) const
{
    // Keeps the alpha channel, the default mode.
    const std::vector<uint8_t> data = pngRepresentation();
    // Empty data means the encoding failed, and then nothing is written.
    return !data.empty() && writeFileAtomically(path, data, NewFileMode::UserUmask);
}

bool Image::writeJPEGToFile(const std::string& path, double quality) const
{
    const std::vector<uint8_t> data = jpegRepresentation(quality);
    return !data.empty() && writeFileAtomically(path, data, NewFileMode::UserUmask);
}

std::string Image::description() const
{
    return lmFormat("<Image = %p | %d x %d | %d bpp | alpha %d | scale %g | orientation %d>",
                    static_cast<const void*>(this), width_, height_, bitsPerPixel_, int(alphaInfo_), scale_,
                    int(orientation_));
}
