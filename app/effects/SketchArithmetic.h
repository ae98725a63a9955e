#pragma once
// The integer building blocks the sketch effects share. Every division here floors: OpenCV's
// multiply and divide round, which would change pixels, so these loops are written out.
// Images are 8-bit; rows are addressed through each image's own stride.

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <utility>

// The dodge of base value a by blend value e: 255 when e is 255 (no division), otherwise
// min(255, floor(256·a / (255 − e))).
int colourDodge(int a, int e);
// A grey value dodged by itself: 127 gives 254, everything from 128 up gives 255.
int selfDodge(int b);
// n passes of u = floor(u·u / 255); none when n is below 1.
int strengthPasses(int u, int n);
// The Gaussian size for a blur value: odd values stay, even ones go up by one (6 gives 7).
int gaussianSize(int blurValue);

// A 3-channel image whose channels all equal the 1-channel image at each pixel.
cv::Mat spread(const cv::Mat& grey);
// Replaces every byte of `base` by its colour dodge with the byte of `blend` at the same place
// (same size and channel count).
void colourDodgeInPlace(cv::Mat& base, const cv::Mat& blend);
// Self-dodge followed by `strength` squaring passes, for every byte of a 1-channel image.
void selfDodgeInPlace(cv::Mat& grey, int strength);
// picture_c = floor(paper_c · picture_c / 255) for the three channels of every pixel. A paper of
// another size is scaled to the picture first; an empty paper leaves the picture as it is.
void paperMultiply(cv::Mat& picture, const cv::Mat& paper);

// Pixel counts per grey level of a 1-channel image.
using GreyHistogram = std::array<uint64_t, 256>;
GreyHistogram greyHistogram(const cv::Mat& grey);
// The lowest and the highest grey level present (255, 0 for an empty histogram).
std::pair<int, int> greyLevelRange(const GreyHistogram& histogram);
// Mean grey level of the pixels below the threshold and of those at or above it.
std::pair<double, double> classMeansAroundThreshold(const GreyHistogram& histogram, double threshold);
// Picks a threshold from the grey levels in `levels` (those of the part of the image that
// counts) by iterating on the two class means until it moves less than half a level, and leaves
// the whole image thresholded with it (above: 255, else 0). A single level makes the image all 0
// and the answer is 0.
double isodataThreshold(cv::Mat& grey, const GreyHistogram& levels);
