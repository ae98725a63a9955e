#include "effects/SketchEffects.h"

#include "effects/SketchArithmetic.h"

#include "Log.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

// Smoothing, erosion and Sobel replicate the edge pixels, as the effects were tuned with.
constexpr int kBorder = cv::BORDER_REPLICATE;

cv::Mat converted(const cv::Mat& image, int code)
{
    cv::Mat out;
    cv::cvtColor(image, out, code);
    return out;
}

// The snapshot in R, G, B order. (The B, G, R copy that effect 0 turns back to R, G, B in place
// ends up the same.)
cv::Mat rgbOf(const cv::Mat& snapshot) { return converted(snapshot, cv::COLOR_RGBA2RGB); }

// The photo's true grey: B, G, R data with B, G, R weights, or R, G, B data with R, G, B weights.
cv::Mat greyOf(const cv::Mat& snapshot) { return converted(snapshot, cv::COLOR_RGBA2GRAY); }

void gaussian(const cv::Mat& in, cv::Mat& out, int size)
{
    cv::GaussianBlur(in, out, cv::Size(size, size), 0, 0, kBorder);
}

// Erosion passes from the float strength, truncated toward zero. Passes beyond the picture's
// longer side give the same picture (the window already covers it), so they are not asked for.
int erosionPasses(float strength, cv::Size size)
{
    const float limit = static_cast<float>(std::max(size.width, size.height));
    if (!(strength > 0)) // also NaN
        return 0;
    return static_cast<int>(std::min(strength, limit));
}

cv::Mat createNewSketchEffect(const cv::Mat& snapshot, const EffectParameters& parameters, const cv::Mat& paper)
{
    // The B, G, R grey weights meet R, G, B data here: the pencil's tone was tuned that way.
    cv::Mat grey = converted(rgbOf(snapshot), cv::COLOR_BGR2GRAY);
    cv::Mat inverted = ~grey;
    cv::Mat eroded;
    const int passes = erosionPasses(parameters.maxStrengthValue, grey.size());
    cv::erode(inverted, eroded, cv::Mat(), cv::Point(-1, -1), passes, kBorder);
    colourDodgeInPlace(grey, eroded);
    cv::Mat picture = spread(grey);
    paperMultiply(picture, paper);
    return picture;
}

// Effects 1 and 5 up to the final Gaussian: half the grey photo plus half its blurred negative,
// dodged by itself and squared `strength` times. (A round trip of this grey, opaque mix through a
// platform image would change no byte, so it stays an OpenCV image.)
cv::Mat blurDodgeGrey(const cv::Mat& snapshot, int blurValue, int strength)
{
    const cv::Mat grey = greyOf(snapshot);
    cv::Mat blurred;
    gaussian(grey, blurred, gaussianSize(blurValue));
    cv::bitwise_not(blurred, blurred);
    cv::Mat mix;
    cv::addWeighted(grey, 0.5, blurred, 0.5, 0, mix);
    selfDodgeInPlace(mix, strength);
    gaussian(mix, mix, 3);
    return mix;
}

cv::Mat createSketchEffect(const cv::Mat& snapshot, const EffectParameters& parameters, const cv::Mat& paper)
{
    cv::Mat picture = spread(blurDodgeGrey(snapshot, parameters.blurVal, parameters.strengthVal));
    paperMultiply(picture, paper);
    return picture;
}

cv::Mat createSketchEffectWithColour(const cv::Mat& snapshot, const EffectParameters& parameters,
                                     const cv::Mat& paper)
{
    cv::Mat picture = rgbOf(snapshot);
    const cv::Mat pencil =
        spread(blurDodgeGrey(snapshot, parameters.colourSketchBlurVal, parameters.colourSketchStrengthVal));
    const float opacity = parameters.colourSketchOpacityVal;
    // The colour photo is mixed in where it lies.
    cv::addWeighted(pencil, static_cast<double>(1.0f - opacity), picture, static_cast<double>(opacity), 0, picture);
    paperMultiply(picture, paper);
    return picture;
}

struct ThresholdPicture {
    cv::Mat picture;
    std::optional<int> automaticThreshold;
};

// The levels the automatic threshold splits: the photo's. The paper around a photo that does not
// fill the canvas would pull the threshold up to the paper's tone and turn the photo to ink. A
// photo of one tone leaves nothing to split, so then the whole canvas counts.
GreyHistogram thresholdLevels(const cv::Mat& grey, const cv::Rect& photoArea)
{
    const cv::Rect area = photoArea & cv::Rect(0, 0, grey.cols, grey.rows);
    if (!area.empty()) {
        GreyHistogram photo = greyHistogram(grey(area));
        const auto [lowest, highest] = greyLevelRange(photo);
        if (lowest < highest)
            return photo;
    }
    return greyHistogram(grey);
}

ThresholdPicture createThresholdEffect(const cv::Mat& snapshot, int thresholdEffectVal, bool firstThresh,
                                       const cv::Rect& photoArea)
{
    ThresholdPicture result;
    cv::Mat grey = greyOf(snapshot);
    if (firstThresh)
        result.automaticThreshold = static_cast<int>(isodataThreshold(grey, thresholdLevels(grey, photoArea)));
    else
        cv::threshold(grey, grey, thresholdEffectVal, 255, cv::THRESH_BINARY);
    // Black ink where the thresholded grey is dark, fully transparent elsewhere, soft edges.
    cv::Mat ink = grey < 128;
    gaussian(ink, ink, 3);
    const cv::Mat black = cv::Mat::zeros(grey.size(), CV_8UC1);
    cv::merge(std::array<cv::Mat, 4>{black, black, black, ink}.data(), 4, result.picture);
    return result;
}

cv::Mat createEdgeEffect(const cv::Mat& snapshot, const EffectParameters& parameters, const cv::Mat& paper)
{
    cv::Mat grey = greyOf(snapshot);
    const double gain = parameters.edgeStrengthVal == 0 ? 0.5 : parameters.edgeStrengthVal;
    cv::Mat derivative, edges;
    cv::Sobel(grey, derivative, CV_16S, 1, 0, 1, 1, 0, kBorder);
    cv::convertScaleAbs(derivative, edges, gain, 0);
    cv::Sobel(grey, derivative, CV_16S, 0, 1, 1, 1, 0, kBorder);
    cv::convertScaleAbs(derivative, grey, gain, 0);
    cv::add(grey, edges, edges);
    cv::bitwise_not(edges, edges); // dark lines on white
    cv::Mat picture = spread(edges);
    paperMultiply(picture, paper);
    return picture;
}

// The second edge effect's gain: a table for the lowest strengths, then the strength less 2.
float edge2Gain(int strength)
{
    constexpr float kLowGains[] = {0.1f, 0.2f, 0.5f};
    return strength >= 0 && strength <= 2 ? kLowGains[strength] : static_cast<float>(strength - 2);
}

// Sobel-weighted 3 by 3 gradients, their gained magnitude in single precision, capped at the
// outline darkness. The outer two pixels of every side stay 0.
cv::Mat edges2(const cv::Mat& grey, const EffectParameters& parameters)
{
    const float gain = edge2Gain(parameters.edgeStrengthVal);
    const int ceiling = parameters.edgeOutlineDarknessVal;
    cv::Mat edges = cv::Mat::zeros(grey.size(), CV_8UC1);
    for (int y = 2; y < grey.rows - 2; ++y) {
        const uint8_t* above = grey.ptr<uint8_t>(y - 1);
        const uint8_t* row = grey.ptr<uint8_t>(y);
        const uint8_t* below = grey.ptr<uint8_t>(y + 1);
        uint8_t* out = edges.ptr<uint8_t>(y);
        // Sums weighted 1, 2, 1 down a column and along a row.
        const auto down = [&](int x) { return above[x] + 2 * row[x] + below[x]; };
        const auto along = [](const uint8_t* line, int x) { return line[x - 1] + 2 * line[x] + line[x + 1]; };
        for (int x = 2; x < grey.cols - 2; ++x) {
            const int gx = down(x + 1) - down(x - 1);
            const int gy = along(below, x) - along(above, x);
            const float magnitude =
                std::sqrt(gain * static_cast<float>(gx * gx) + gain * static_cast<float>(gy * gy));
            // Written so that the NaN of a negative gain takes the ceiling too.
            const int edge = magnitude <= static_cast<float>(ceiling) ? static_cast<int>(magnitude) : ceiling;
            out[x] = cv::saturate_cast<uint8_t>(edge);
        }
    }
    return edges;
}

// Effects 4 and 6: the picture dodged by its own box-blurred negative, then softened. (The
// softened picture goes into the negative's memory: fewer fresh pages per run.)
cv::Mat boxDodge(cv::Mat base, int boxSize)
{
    cv::Mat negative = ~base;
    cv::Mat blend;
    cv::blur(negative, blend, cv::Size(boxSize, boxSize), cv::Point(-1, -1), kBorder);
    colourDodgeInPlace(base, blend);
    gaussian(base, negative, 3);
    return negative;
}

cv::Mat createOtherPencilEffect(const cv::Mat& snapshot, const EffectParameters& parameters, const cv::Mat& paper)
{
    cv::Mat picture = spread(boxDodge(greyOf(snapshot), parameters.otherSketchEffectBlurVal));
    paperMultiply(picture, paper);
    return picture;
}

cv::Mat createColourPencilEffect(const cv::Mat& snapshot, const EffectParameters& parameters, const cv::Mat& paper)
{
    cv::Mat picture = boxDodge(rgbOf(snapshot), parameters.colourPencilEffectBlurVal);
    paperMultiply(picture, paper);
    return picture;
}

SketchResult failed(const std::string& effect, const std::string& reason)
{
    lmLog("Grafona: %s failed: %s", effect.c_str(), reason.c_str());
    SketchResult result;
    result.error = reason;
    return result;
}

std::string inputProblem(const SketchJob& job)
{
    if (job.snapshot.empty())
        return "the snapshot is empty";
    if (job.snapshot.type() != CV_8UC4)
        return lmFormat("the snapshot is not 8-bit RGBA (type %d)", job.snapshot.type());
    if (!job.paper.empty() && job.paper.type() != CV_8UC3)
        return lmFormat("the paper is not 8-bit RGB (type %d)", job.paper.type());
    return {};
}

SketchResult runChecked(const SketchJob& job)
{
    const EffectParameters& p = job.parameters;
    SketchResult result;
    switch (job.effect) {
    case kEffectErosionPencil: result.picture = createNewSketchEffect(job.snapshot, p, job.paper); break;
    case kEffectBlurDodgePencil: result.picture = createSketchEffect(job.snapshot, p, job.paper); break;
    case kEffectInkThreshold: {
        ThresholdPicture ink =
            createThresholdEffect(job.snapshot, p.thresholdEffectVal, job.firstThresh, job.photoArea);
        result.picture = ink.picture;
        result.thresholdEffectVal = ink.automaticThreshold;
        break;
    }
    case kEffectEdges: result.picture = createEdgeEffect(job.snapshot, p, job.paper); break;
    case kEffectBoxDodgePencil: result.picture = createOtherPencilEffect(job.snapshot, p, job.paper); break;
    case kEffectPencilWithColour: result.picture = createSketchEffectWithColour(job.snapshot, p, job.paper); break;
    case kEffectColourPencil: result.picture = createColourPencilEffect(job.snapshot, p, job.paper); break;
    }
    result.ok = true;
    return result;
}

SketchResult edgeEffect2(const SketchJob& job)
{
    cv::Mat edges = edges2(greyOf(job.snapshot), job.parameters);
    cv::bitwise_not(edges, edges); // dark lines on white
    SketchResult result;
    result.picture = spread(edges);
    result.ok = true;
    return result;
}

// Runs `effect` on the job once its snapshot and paper are checked; a bad job and any failure
// inside the effect come back as a failed result that names `effectName`.
SketchResult guarded(const SketchJob& job, const std::string& effectName, SketchResult (*effect)(const SketchJob&))
{
    try {
        const std::string problem = inputProblem(job);
        if (!problem.empty())
            return failed(effectName, problem);
        return effect(job);
    } catch (const cv::Exception& error) {
        return failed(effectName, error.what());
    } catch (const std::exception& error) {
        return failed(effectName, error.what());
    }
}

// The channel's threshold: the mean of its interior pixels, each weighted by the larger of its
// horizontal and vertical central differences (signs kept), truncated; 0 when the weights sum to 0.
int64_t gradientWeightedThreshold(const cv::Mat& image, int channel)
{
    const int step = image.channels();
    int64_t weights = 0, weighted = 0;
    for (int y = 1; y < image.rows - 1; ++y) {
        const uint8_t* above = image.ptr<uint8_t>(y - 1);
        const uint8_t* row = image.ptr<uint8_t>(y);
        const uint8_t* below = image.ptr<uint8_t>(y + 1);
        for (int x = 1; x < image.cols - 1; ++x) {
            const int i = x * step + channel;
            const int weight = std::max(row[i + step] - row[i - step], below[i] - above[i]);
            weights += weight;
            weighted += int64_t{weight} * row[i];
        }
    }
    return weights == 0 ? 0 : weighted / weights;
}

} // namespace

SketchResult runSketchEffect(const SketchJob& job) noexcept
{
    const std::string name = lmFormat("sketch effect %d", job.effect);
    if (job.effect < 0 || job.effect >= kSketchEffectCount)
        return failed(name, lmFormat("no sketch effect has index %d", job.effect));
    return guarded(job, name, runChecked);
}

SketchResult createEdgeEffect2(const SketchJob& job) noexcept
{
    return guarded(job, "the second edge effect", edgeEffect2);
}

cv::Mat SISThresholdWithImageSrc(const cv::Mat& src, const cv::Mat& dest)
{
    cv::Mat out = dest.clone();
    if (src.empty() || dest.empty() || src.depth() != CV_8U || dest.depth() != CV_8U || src.size() != dest.size()
        || src.channels() != dest.channels())
        return out;
    const int channels = src.channels();
    for (int channel = 0; channel < channels; ++channel) {
        const int64_t threshold = gradientWeightedThreshold(src, channel);
        for (int y = 1; y < src.rows - 1; ++y) {
            const uint8_t* in = src.ptr<uint8_t>(y);
            uint8_t* written = out.ptr<uint8_t>(y);
            for (int x = 1; x < src.cols - 1; ++x) {
                const int i = x * channels + channel;
                written[i] = threshold > in[i] ? 255 : 0;
            }
        }
    }
    return out;
}
