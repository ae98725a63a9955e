#pragma once
// Moves pictures between platform images (premultiplied R, G, B, A, row 0 the top row) and
// OpenCV images (8 bits per channel; rows `step` bytes apart, which for a sub-image is more than
// the pixels need, so rows are always addressed one by one). Stateless; safe on any thread.

#include "image/Image.h"

#include <opencv2/core.hpp>

// The picture drawn at its size in points (pixels / scale, truncated), as premultiplied
// R, G, B, A; orientation is not applied. Fully transparent pixels come out (0, 0, 0, 0).
cv::Mat CreateIplImageFromUIImageRGBA(const Image& image);
// The same picture as 3 channels in B, G, R order (colour stays premultiplied).
cv::Mat CreateIplImageFromUIImage(const Image& image);
// The same picture as 3 channels in R, G, B order.
cv::Mat CreateIplImageFromUIImageRGB(const Image& image);

// An opaque platform image of a 3-channel image whose bytes are read as R, G, B (a B, G, R
// image comes out with red and blue exchanged). The pixels are copied. Null, with a log line,
// for an empty image or another layout.
LMRef<Image> UIImageFromIplImage(const cv::Mat& image);
// A platform image with straight alpha of a 4-channel R, G, B, A image. Null, with a log line,
// for an empty image or another layout.
LMRef<Image> UIImageFromIplImageWithAlpha(const cv::Mat& image);

// The image drawn upright (its orientation applied) into a new image of the given size in
// pixels (rounded, at least 1 by 1), with alpha.
LMRef<Image> imageWithImage(const Image& image, Size size);

// Helpers the conversions share with the photo intake.

// The pixel grid as stored (orientation not applied), premultiplied R, G, B, A.
cv::Mat pixelGridRGBA(const Image& image);
// The pixel grid turned and mirrored as the image's orientation says, so that it reads upright.
cv::Mat uprightRGBA(const Image& image);
// A pixel grid stored with `orientation`, turned and mirrored to read upright (the grid itself
// when it already does).
cv::Mat turnedUpright(const cv::Mat& grid, ImageOrientation orientation);
// A size in pixels: rounded to whole pixels, at least 1 by 1.
cv::Size wholePixels(Size size);
// Resampled to `size`: averaged over the footprint when shrinking, bilinear otherwise.
cv::Mat resizedTo(const cv::Mat& image, cv::Size size);
// The same into `out`, which holds the size and type wanted and keeps its memory.
void resizeInto(const cv::Mat& image, cv::Mat& out);
// A platform image (premultiplied R, G, B, A, scale 1, upright) of a premultiplied 4-channel image.
LMRef<Image> imageFromPremultipliedRGBA(const cv::Mat& image);
