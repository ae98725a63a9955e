#include "effects/SketchEffects.h"

#include "effects/SketchArithmetic.h"

#include "Log.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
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

SketchResult failed(int effect, const std::string& reason)
{
    lmLog("Grafona: sketch effect %d failed: %s", effect, reason.c_str());
    SketchResult result;
    result.error = reason;
    return result;
}

std::string inputProblem(const SketchJob& job)
{
    if (job.effect < 0 || job.effect >= kSketchEffectCount)
        return lmFormat("no sketch effect has index %d", job.effect);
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

} // namespace

SketchResult runSketchEffect(const SketchJob& job) noexcept
{
    try {
        const std::string problem = inputProblem(job);
        if (!problem.empty())
            return failed(job.effect, problem);
        return runChecked(job);
    } catch (const cv::Exception& error) {
        return failed(job.effect, error.what());
    } catch (const std::exception& error) {
        return failed(job.effect, error.what());
    }
}
