#pragma once
// Turns a picked photo upright and scales it so that its longer side is at most 640 pixels.

#include "image/Image.h"

// The longest side a picked photo keeps, in pixels.
inline constexpr double kMaxPhotoSide = 640;

// The size of a w by h pixel grid once scaled: unchanged when both sides fit, otherwise the
// longer side becomes 640 and the other keeps the ratio (not rounded; 640 by 641 gives
// 639.0016 by 640). Before any turn: the caller swaps the sides for quarter-turned images.
Size scaledPhotoBounds(int width, int height);

// A new upright image (scale 1) of the photo: all eight orientations are undone, quarter-turned
// photos swap their sides, and the scaled bounds are rounded to whole pixels (at least 1).
LMRef<Image> scaleAndRotateImage(const Image& image);
