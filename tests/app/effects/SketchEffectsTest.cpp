// What the effects promise a user and the frame loop: how typical pictures come out, the exact
// integer arithmetic at its edges, and failures that come back as results instead of crashes.

#include "effects/SketchArithmetic.h"
#include "effects/SketchEffects.h"

#include "TestSupport.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 40, kH = 30;

cv::Mat uniformPhoto(cv::Vec3b rgb)
{
    return cv::Mat(kH, kW, CV_8UC4, cv::Scalar(rgb[0], rgb[1], rgb[2], 255));
}

// A paper with a different colour in every pixel, so a misplaced multiply cannot hide.
cv::Mat texturedPaper(cv::Size size = {kW, kH})
{
    cv::Mat paper(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            paper.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(200 + x), uint8_t(180 + y), uint8_t(250 - (x + y) % 40));
    return paper;
}

SketchResult run(int effect, const cv::Mat& snapshot, const cv::Mat& paper = {}, bool firstThresh = false,
                 EffectParameters parameters = {})
{
    SketchJob job;
    job.snapshot = snapshot;
    job.effect = effect;
    job.paper = paper;
    job.firstThresh = firstThresh;
    job.parameters = parameters;
    return runSketchEffect(job);
}

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// ---- how pictures come out ----

TEST(SketchEffectOutput, UniformPhotoGivesExactlyThePaper)
{
    const cv::Mat paper = texturedPaper();
    for (const cv::Vec3b& colour : {cv::Vec3b(0, 0, 0), cv::Vec3b(128, 128, 128), cv::Vec3b(255, 255, 255),
                                   cv::Vec3b(255, 0, 0), cv::Vec3b(30, 200, 90)}) {
        for (int effect : {0, 1, 3, 4, 6}) {
            SCOPED_TRACE(testing::Message() << "effect " << effect << " colour " << colour);
            const SketchResult result = run(effect, uniformPhoto(colour), paper);
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_TRUE(samePixels(result.picture, paper));
        }
    }
}

TEST(SketchEffectOutput, ColourEffectsKeepRed)
{
    const cv::Mat white(kH, kW, CV_8UC3, cv::Scalar(255, 255, 255));
    // The colour sketch lays 20 % of the photo over white pencil: red stays in red only.
    const SketchResult mixed = run(kEffectPencilWithColour, uniformPhoto({255, 0, 0}), white);
    ASSERT_TRUE(mixed.ok) << mixed.error;
    EXPECT_EQ(mixed.picture.at<cv::Vec3b>(15, 20), cv::Vec3b(255, 204, 204));

    // The colour pencil keeps a red shape red where it meets white (a uniform field dodges to white).
    cv::Mat shape(kH, kW, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    shape(cv::Rect(10, 10, 8, 8)).setTo(cv::Scalar(255, 0, 0, 255));
    const SketchResult pencil = run(kEffectColourPencil, shape, white);
    ASSERT_TRUE(pencil.ok) << pencil.error;
    for (int y = 11; y <= 16; ++y)
        for (int x = 11; x <= 16; ++x)
            ASSERT_EQ(pencil.picture.at<cv::Vec3b>(y, x), cv::Vec3b(255, 0, 0)) << x << ", " << y;
    EXPECT_EQ(pencil.picture.at<cv::Vec3b>(2, 2), cv::Vec3b(255, 255, 255));
}

TEST(SketchEffectOutput, ErosionPencilWeighsRedAsBlue)
{
    // Red next to white stays at the darkness of its grey: 29 with the B, G, R weights the
    // erosion pencil applies to R, G, B data (the true grey of red would be 76).
    cv::Mat shape(kH, kW, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    shape(cv::Rect(10, 10, 6, 6)).setTo(cv::Scalar(255, 0, 0, 255));
    const SketchResult result = run(kEffectErosionPencil, shape);
    ASSERT_TRUE(result.ok) << result.error;
    for (int y = 10; y < 16; ++y)
        for (int x = 10; x < 16; ++x)
            ASSERT_EQ(result.picture.at<cv::Vec3b>(y, x), cv::Vec3b(29, 29, 29)) << x << ", " << y;
}

// Left half black, right half white.
cv::Mat stepEdge()
{
    cv::Mat step(kH, kW, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    step(cv::Rect(0, 0, kW / 2, kH)).setTo(cv::Scalar(0, 0, 0, 255));
    return step;
}

TEST(SketchEffectOutput, StepEdgeGivesInkOnlyAtTheEdge)
{
    struct Case { int gain; uint8_t ink; };
    // The step is 255: gain 1 and 2 saturate to black; gain 0 scales by 0.5 (127.5 rounds to 128).
    for (const Case c : {Case{2, 0}, Case{1, 0}, Case{0, 127}}) {
        SCOPED_TRACE(c.gain);
        EffectParameters parameters;
        parameters.edgeStrengthVal = c.gain;
        const SketchResult result = run(kEffectEdges, stepEdge(), {}, false, parameters);
        ASSERT_TRUE(result.ok) << result.error;
        for (int x : {kW / 2 - 1, kW / 2})
            EXPECT_EQ(result.picture.at<cv::Vec3b>(12, x), cv::Vec3b(c.ink, c.ink, c.ink));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(12, 5), cv::Vec3b(255, 255, 255));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(12, kW - 5), cv::Vec3b(255, 255, 255));
    }
}

TEST(SketchEffectOutput, InkThresholdIsBlackInkOnTransparencyWithoutPaper)
{
    const SketchResult result = run(kEffectInkThreshold, stepEdge(), texturedPaper(), true);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.picture.type(), CV_8UC4);
    EXPECT_EQ(result.picture.at<cv::Vec4b>(12, 5), cv::Vec4b(0, 0, 0, 255));       // dark: ink
    EXPECT_EQ(result.picture.at<cv::Vec4b>(12, kW - 5), cv::Vec4b(0, 0, 0, 0));    // light: clear
    const int edge = result.picture.at<cv::Vec4b>(12, kW / 2 - 1)[3];               // soft edge
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    ASSERT_TRUE(result.thresholdEffectVal.has_value());
    EXPECT_EQ(*result.thresholdEffectVal, 127); // (0 + 255) / 2 = 127.5, truncated
}

TEST(SketchEffectOutput, AutomaticThresholdOfAUniformPhotoIsInkEverywhere)
{
    for (uint8_t level : {0, 255}) {
        const SketchResult result = run(kEffectInkThreshold, uniformPhoto({level, level, level}), {}, true);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.thresholdEffectVal, 0);
        EXPECT_TRUE(samePixels(result.picture, cv::Mat(kH, kW, CV_8UC4, cv::Scalar(0, 0, 0, 255))));
    }
}

// A canvas of white paper with a photo across rows 20..39: grey 60 above row 30, 140 from it.
cv::Mat letterboxedPhoto()
{
    cv::Mat canvas(60, kW, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    canvas.rowRange(20, 30).setTo(cv::Scalar(60, 60, 60, 255));
    canvas.rowRange(30, 40).setTo(cv::Scalar(140, 140, 140, 255));
    return canvas;
}

TEST(SketchEffectOutput, AutomaticThresholdSplitsThePhotoNotThePaperAroundIt)
{
    // By hand. The photo alone: the midpoint of 60..140 is 100, the class means 60 and 140 give
    // 100 again: threshold 100, ink over the 60 half. The whole canvas: the midpoint of 60..255,
    // 157.5, puts both photo tones (mean 100) under the paper (255): 177.5, which splits them the
    // same way: threshold 177, the whole photo ink.
    struct Case { const char* name; cv::Rect photoArea; int threshold; double ink; };
    const Case cases[] = {
        {"the photo's rows", {0, 20, kW, 20}, 100, 0.5},
        {"an area reaching past the canvas is cut to it", {-10, 20, kW + 20, 20}, 100, 0.5},
        {"a photo filling the canvas: the whole canvas as before", {0, 0, kW, 60}, 177, 1.0},
        {"no area: the whole canvas", {}, 177, 1.0},
        {"one tone leaves nothing to split: the whole canvas", {0, 20, kW, 10}, 177, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchJob job;
        job.snapshot = letterboxedPhoto();
        job.effect = kEffectInkThreshold;
        job.firstThresh = true;
        job.photoArea = c.photoArea;
        const SketchResult result = runSketchEffect(job);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.thresholdEffectVal, c.threshold);
        cv::Mat alpha;
        cv::extractChannel(result.picture.rowRange(20, 40), alpha, 3);
        EXPECT_DOUBLE_EQ(cv::countNonZero(alpha >= 128) / double(alpha.total()), c.ink);
        EXPECT_EQ(result.picture.at<cv::Vec4b>(5, 5)[3], 0) << "the paper stays clear";
    }
}

TEST(SketchEffectOutput, ManualThresholdSplitsAboveTheValue)
{
    EffectParameters parameters;
    for (const auto& [threshold, alpha] : {std::pair{99, 0}, std::pair{100, 255}}) {
        parameters.thresholdEffectVal = threshold;
        const SketchResult result = run(kEffectInkThreshold, uniformPhoto({100, 100, 100}), {}, false, parameters);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_FALSE(result.thresholdEffectVal.has_value());
        EXPECT_EQ(result.picture.at<cv::Vec4b>(3, 3)[3], alpha) << threshold;
    }
}

TEST(SketchEffectOutput, ErosionStrengthIsTruncated)
{
    cv::Mat photo(kH, kW, CV_8UC4);
    cv::randu(photo, 0, 256);
    photo.reshape(1, kH * kW).col(3).setTo(255);
    auto withStrength = [&](float strength) {
        EffectParameters parameters;
        parameters.maxStrengthValue = strength;
        return run(kEffectErosionPencil, photo, {}, false, parameters).picture;
    };
    EXPECT_TRUE(samePixels(withStrength(3.9f), withStrength(3.0f)));
    EXPECT_FALSE(samePixels(withStrength(4.0f), withStrength(3.0f)));
    // No pass at all for strengths below one, NaN included; huge strengths erode to the minimum.
    EXPECT_TRUE(samePixels(withStrength(-2.0f), withStrength(0.5f)));
    EXPECT_TRUE(samePixels(withStrength(std::nanf("")), withStrength(0.0f)));
    EXPECT_TRUE(samePixels(withStrength(1e30f), withStrength(float(kW))));
}

TEST(SketchEffectOutput, EachEffectReadsItsOwnParameters)
{
    // The two blur-dodge pencils and the two box-dodge pencils share defaults or code, so a field
    // read by the wrong effect would not show at the defaults.
    cv::Mat photo(kH, kW, CV_8UC4);
    cv::randu(photo, 0, 256);
    photo.reshape(1, kH * kW).col(3).setTo(255);
    struct Case { const char* field; void (*change)(EffectParameters&); int effect; };
    const Case cases[] = {
        {"maxStrengthValue", [](EffectParameters& p) { p.maxStrengthValue = 1; }, kEffectErosionPencil},
        {"strengthVal", [](EffectParameters& p) { p.strengthVal = 1; }, kEffectBlurDodgePencil},
        {"blurVal", [](EffectParameters& p) { p.blurVal = 15; }, kEffectBlurDodgePencil},
        {"thresholdEffectVal", [](EffectParameters& p) { p.thresholdEffectVal = 200; }, kEffectInkThreshold},
        {"edgeStrengthVal", [](EffectParameters& p) { p.edgeStrengthVal = 0; }, kEffectEdges},
        {"otherSketchEffectBlurVal", [](EffectParameters& p) { p.otherSketchEffectBlurVal = 3; }, kEffectBoxDodgePencil},
        {"colourSketchStrengthVal", [](EffectParameters& p) { p.colourSketchStrengthVal = 1; }, kEffectPencilWithColour},
        {"colourSketchBlurVal", [](EffectParameters& p) { p.colourSketchBlurVal = 15; }, kEffectPencilWithColour},
        {"colourSketchOpacityVal", [](EffectParameters& p) { p.colourSketchOpacityVal = 0.6f; }, kEffectPencilWithColour},
        {"colourPencilEffectBlurVal", [](EffectParameters& p) { p.colourPencilEffectBlurVal = 3; }, kEffectColourPencil},
    };
    for (const Case& c : cases) {
        EffectParameters changed;
        c.change(changed);
        for (int effect = 0; effect < kSketchEffectCount; ++effect) {
            const SketchResult before = run(effect, photo, {}, false);
            const SketchResult after = run(effect, photo, {}, false, changed);
            ASSERT_TRUE(before.ok && after.ok) << c.field;
            EXPECT_EQ(samePixels(before.picture, after.picture), effect != c.effect) << c.field << ", effect " << effect;
        }
    }
}

// ---- the effects no run uses ----

// 8 by 8 grey, 0 everywhere but 100 at (x 4, y 4).
cv::Mat brightDot()
{
    cv::Mat dot(8, 8, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    dot.at<cv::Vec4b>(4, 4) = cv::Vec4b(100, 100, 100, 255);
    return dot;
}

SketchResult runEdgeEffect2(const cv::Mat& snapshot, int strength = 2, int darkness = 200)
{
    SketchJob job;
    job.snapshot = snapshot;
    job.paper = texturedPaper(snapshot.size()); // must not be applied
    job.parameters.edgeStrengthVal = strength;
    job.parameters.edgeOutlineDarknessVal = darkness;
    return createEdgeEffect2(job);
}

uint8_t greyAt(const SketchResult& result, int x, int y)
{
    const cv::Vec3b p = result.picture.at<cv::Vec3b>(y, x);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y;
    return p[0];
}

TEST(SecondEdgeEffect, SobelMagnitudeWithTheGainTableCappedAtTheDarkness)
{
    // Around the dot, by hand (columns and rows weighted 1, 2, 1), gain 0.5:
    //   (3, 3): gx = 100 - 0, gy = 100 - 0, m = sqrt(0.5·10000 + 0.5·10000) = 100 -> 255 - 100
    //   (3, 4): gx = 2·100, gy = 0, m = sqrt(0.5·40000) = 141.42 -> 141
    //   (5, 3): gx = 0 - 100, gy = 100, m = 100;  (4, 5): gx = 0, gy = 0 - 2·100, m = 141
    //   (4, 4) and (2, 2): no gradient
    struct Pixel { int x, y; uint8_t expected; };
    const SketchResult byDefault = runEdgeEffect2(brightDot());
    ASSERT_TRUE(byDefault.ok) << byDefault.error;
    ASSERT_EQ(byDefault.picture.type(), CV_8UC3);
    for (const Pixel p : {Pixel{3, 3, 155}, Pixel{3, 4, 114}, Pixel{5, 3, 155}, Pixel{4, 5, 114}, Pixel{4, 4, 255},
                          Pixel{2, 2, 255}})
        EXPECT_EQ(greyAt(byDefault, p.x, p.y), p.expected) << p.x << ", " << p.y;

    // At (3, 3), m = sqrt(g · 20000), truncated and capped at the darkness.
    struct Gain { int strength, darkness; uint8_t expected; };
    for (const Gain g : {Gain{0, 200, 255 - 44},   // 0.1: 44.72 (rounding would give 45)
                         Gain{1, 200, 255 - 63},   // 0.2: 63.25
                         Gain{3, 200, 255 - 141},  // 1: 141.42
                         Gain{4, 200, 255 - 200},  // 2: exactly 200, not above it
                         Gain{5, 200, 255 - 200},  // 3: 244.95, capped
                         Gain{3, 150, 255 - 141},  // below a lower darkness
                         Gain{4, 150, 255 - 150},
                         Gain{-1, 200, 255 - 200}}) {  // -3: the root of a negative takes the ceiling
        const SketchResult result = runEdgeEffect2(brightDot(), g.strength, g.darkness);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(greyAt(result, 3, 3), g.expected) << "strength " << g.strength << ", darkness " << g.darkness;
    }
}

TEST(SecondEdgeEffect, TheTwoPixelBorderHasNoEdgeAndThePaperIsNotApplied)
{
    // Columns 100 | 0 0 0 | 100 100 100 | 0: the steps at x 1 and x 6 would give edges of their own,
    // but those columns lie in the border; inside, x 3 and x 4 see gx = 400 (capped: 255 - 200).
    cv::Mat steps(8, 8, CV_8UC4, cv::Scalar(100, 100, 100, 255));
    steps.colRange(1, 4).setTo(cv::Scalar(0, 0, 0, 255));
    steps.col(7).setTo(cv::Scalar(0, 0, 0, 255));
    const SketchResult result = runEdgeEffect2(steps);
    ASSERT_TRUE(result.ok) << result.error;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool edge = y >= 2 && y < 6 && (x == 3 || x == 4);
            EXPECT_EQ(greyAt(result, x, y), edge ? 55 : 255) << x << ", " << y;
        }
    }
    CaptureLog log;
    EXPECT_FALSE(runEdgeEffect2(cv::Mat()).ok);
    EXPECT_TRUE(log.contains("the second edge effect failed: the snapshot is empty"));
}

// Three channels over 5 by 3 pixels (interior: x 1..3 of row 1), each channel a case of its own.
cv::Mat gradientThresholdSource()
{
    // Channel 0: no vertical differences; weights 60, 20, 70 on 50, 60, 70 give 9100 / 150 = 60.67,
    //   truncated to 60, which is not above 60: 255, 0, 0.
    const cv::Mat truncated = (cv::Mat_<uint8_t>(3, 5) << 0, 0, 0, 0, 0, 0, 50, 60, 70, 130, 0, 0, 0, 0, 0);
    // Channel 1: at x 2 the horizontal 20 beats the vertical 0 - 250; at x 3 the vertical 100 beats
    //   the horizontal 20. Weights 60, 20, 100: 11200 / 180 = 62.2, so 255, 255, 0. (Horizontal
    //   differences alone give 56, absolute values 60.98: 255, 0, 0 either way.)
    const cv::Mat signedLarger = (cv::Mat_<uint8_t>(3, 5) << 0, 0, 250, 0, 0, 0, 50, 60, 70, 80, 0, 0, 0, 100, 0);
    // Channel 2: uniform, so the weights sum to 0 and the threshold is 0, above no pixel: 0, 0, 0.
    const cv::Mat uniform(3, 5, CV_8UC1, cv::Scalar(0));
    cv::Mat source;
    cv::merge(std::array<cv::Mat, 3>{truncated, signedLarger, uniform}.data(), 3, source);
    return source;
}

TEST(GradientWeightedThreshold, EachChannelSplitsItsInteriorAtItsWeightedMean)
{
    const cv::Mat before(3, 5, CV_8UC3, cv::Scalar(7, 7, 7));
    const cv::Mat result = SISThresholdWithImageSrc(gradientThresholdSource(), before);
    cv::Mat expected = before.clone();
    expected.at<cv::Vec3b>(1, 1) = cv::Vec3b(255, 255, 0);
    expected.at<cv::Vec3b>(1, 2) = cv::Vec3b(0, 255, 0);
    expected.at<cv::Vec3b>(1, 3) = cv::Vec3b(0, 0, 0);
    EXPECT_TRUE(samePixels(result, expected)) << result;
    EXPECT_TRUE(samePixels(before, cv::Mat(3, 5, CV_8UC3, cv::Scalar(7, 7, 7)))) << "the input is not written";
}

TEST(GradientWeightedThreshold, ANegativeWeightSumStillDivides)
{
    // The row falls by 50 a pixel and the row above lies 255 over the row below: every weight is
    // max(-100, -255) = -100. Threshold (-100 · (150 + 100 + 50)) / -300 = 100, above 50 only.
    const cv::Mat falling = (cv::Mat_<uint8_t>(3, 5) << 255, 255, 255, 255, 255, 200, 150, 100, 50, 0, 0, 0, 0, 0, 0);
    const cv::Mat result = SISThresholdWithImageSrc(falling, cv::Mat(3, 5, CV_8UC1, cv::Scalar(7)));
    EXPECT_EQ(result.at<uint8_t>(1, 1), 0);
    EXPECT_EQ(result.at<uint8_t>(1, 2), 0);
    EXPECT_EQ(result.at<uint8_t>(1, 3), 255);
}

TEST(GradientWeightedThreshold, MismatchedOrMissingImagesLeaveTheDestinationAsItWas)
{
    const cv::Mat source = gradientThresholdSource();
    struct Case { const char* name; cv::Mat src, dest; };
    const Case cases[] = {
        {"no source", cv::Mat(), cv::Mat(3, 5, CV_8UC3, cv::Scalar::all(7))},
        {"no destination", source, cv::Mat()},
        {"other width", source, cv::Mat(3, 6, CV_8UC3, cv::Scalar::all(7))},
        {"other height", source, cv::Mat(4, 5, CV_8UC3, cv::Scalar::all(7))},
        {"other channel count", source, cv::Mat(3, 5, CV_8UC1, cv::Scalar::all(7))},
        {"not 8-bit", source, cv::Mat(3, 5, CV_16UC3, cv::Scalar::all(7))},
        {"source not 8-bit", cv::Mat(3, 5, CV_16UC3, cv::Scalar::all(9)), cv::Mat(3, 5, CV_8UC3, cv::Scalar::all(7))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(samePixels(SISThresholdWithImageSrc(c.src, c.dest), c.dest)) << c.name;
}

// ---- the arithmetic ----

TEST(SketchArithmetic, DodgeAndSquaringPasses)
{
    EXPECT_EQ(selfDodge(127), 254);
    EXPECT_EQ(selfDodge(128), 255);
    EXPECT_EQ(selfDodge(255), 255);
    EXPECT_EQ(selfDodge(0), 0);
    EXPECT_EQ(selfDodge(100), 165); // floor(25600 / 155)

    struct Pass { int u, n, expected; };
    for (const Pass p : {Pass{selfDodge(200), 3, 255}, Pass{165, 1, 106}, Pass{165, 2, 44}, Pass{165, 3, 7},
                         Pass{165, 0, 165}, Pass{165, -4, 165}, Pass{254, 1000000, 0}}) {
        EXPECT_EQ(strengthPasses(p.u, p.n), p.expected) << p.u << " x" << p.n;
    }

    struct Dodge { int a, e, expected; };
    for (const Dodge d : {Dodge{0, 255, 255}, Dodge{200, 255, 255}, Dodge{0, 254, 0}, Dodge{50, 100, 82},
                          Dodge{200, 100, 255}, Dodge{255, 0, 255}, Dodge{254, 0, 254}}) {
        EXPECT_EQ(colourDodge(d.a, d.e), d.expected) << d.a << " by " << d.e;
    }
}

TEST(SketchArithmetic, GaussianSizeIsOdd)
{
    for (const auto& [value, size] : {std::pair{6, 7}, std::pair{7, 7}, std::pair{8, 9}, std::pair{0, 1}})
        EXPECT_EQ(gaussianSize(value), size) << value;
}

TEST(SketchArithmetic, PaperMultiplyFloorsEveryChannelOfEveryPixel)
{
    // Rows inside a wider buffer: the first pixel of each row and the very last pixel count too.
    cv::Mat backing(3, 6, CV_8UC3, cv::Scalar(9, 9, 9));
    cv::Mat picture = backing(cv::Rect(1, 0, 4, 3));
    picture.setTo(cv::Scalar(200, 255, 1));
    const cv::Mat paper(3, 4, CV_8UC3, cv::Scalar(200, 100, 254));
    paperMultiply(picture, paper);
    // 200·200/255 = 156.86 floors to 156 where rounding would give 157.
    EXPECT_TRUE(samePixels(picture, cv::Mat(3, 4, CV_8UC3, cv::Scalar(156, 100, 0))));
    EXPECT_EQ(backing.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 9, 9));
    EXPECT_EQ(backing.at<cv::Vec3b>(2, 5), cv::Vec3b(9, 9, 9));
}

// The automatic threshold from the levels of the whole image.
double wholeImageThreshold(cv::Mat& grey) { return isodataThreshold(grey, greyHistogram(grey)); }

TEST(SketchArithmetic, IsodataThreshold)
{
    struct Case { uint8_t low, high; double threshold; };
    for (const Case c : {Case{50, 200, 125.0}, Case{50, 201, 125.5}, Case{0, 1, 0.5}}) {
        cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(c.low));
        grey(cv::Rect(0, 0, 4, 1)).setTo(c.high);
        EXPECT_DOUBLE_EQ(wholeImageThreshold(grey), c.threshold);
        EXPECT_EQ(grey.at<uint8_t>(0, 0), 255);
        EXPECT_EQ(grey.at<uint8_t>(3, 3), 0);
    }
    // Unequal classes move the threshold away from the midpoint until it settles.
    cv::Mat grey(1, 10, CV_8UC1, cv::Scalar(10));
    grey.colRange(0, 2).setTo(250);
    grey.at<uint8_t>(0, 5) = 60;
    EXPECT_DOUBLE_EQ(wholeImageThreshold(grey), (16.25 + 250.0) / 2); // from the midpoint 130
    // A level on the threshold belongs to the upper class: from 100, {0} and {100, 200} give 75
    // (counted low, 100 would give {0, 100} and {200}, so 125).
    cv::Mat onTheBoundary = (cv::Mat_<uint8_t>(1, 3) << 0, 100, 200);
    EXPECT_DOUBLE_EQ(wholeImageThreshold(onTheBoundary), 75.0);
    EXPECT_EQ(onTheBoundary.at<uint8_t>(0, 1), 255);
}

// ---- failures come back as results ----

TEST(SketchEffectFailures, BadJobsFailWithAReason)
{
    CaptureLog log;
    const cv::Mat photo = uniformPhoto({10, 20, 30});
    struct Case { const char* name; SketchJob job; };
    SketchJob badIndexLow, badIndexHigh, empty, wrongType, wrongPaper;
    badIndexLow.snapshot = badIndexHigh.snapshot = wrongPaper.snapshot = photo;
    badIndexLow.effect = -1;
    badIndexHigh.effect = kSketchEffectCount;
    wrongType.snapshot = cv::Mat(kH, kW, CV_8UC3, cv::Scalar::all(0));
    wrongPaper.paper = cv::Mat(kH, kW, CV_8UC4, cv::Scalar::all(0));
    for (const Case& c : {Case{"index -1", badIndexLow}, Case{"index 7", badIndexHigh}, Case{"empty", empty},
                          Case{"3 channels", wrongType}, Case{"paper with alpha", wrongPaper}}) {
        const SketchResult result = runSketchEffect(c.job);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        EXPECT_TRUE(result.picture.empty()) << c.name;
    }
    EXPECT_TRUE(log.contains("sketch effect 7 failed: no sketch effect has index 7"));
}

TEST(SketchEffectFailures, OpenCVErrorsAreCaught)
{
    CaptureLog log;
    struct Case { int effect; EffectParameters parameters; };
    EffectParameters negativeBlur, zeroBox;
    negativeBlur.blurVal = -2;          // Gaussian size -1
    zeroBox.otherSketchEffectBlurVal = 0; // an empty box
    for (const Case& c : {Case{kEffectBlurDodgePencil, negativeBlur}, Case{kEffectBoxDodgePencil, zeroBox}}) {
        const SketchResult result = run(c.effect, uniformPhoto({1, 2, 3}), {}, false, c.parameters);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("OpenCV"), std::string::npos) << result.error;
    }
    EXPECT_EQ(log.lines().size(), 2u);
}

// ---- the paper fits the canvas ----

TEST(SketchEffectPaper, PaperOfAnotherSizeIsScaledToTheCanvas)
{
    // Left half one colour, right half another: cropping or leaving a part unpapered would show.
    auto splitPaper = [](cv::Size size) {
        cv::Mat paper(size, CV_8UC3, cv::Scalar(250, 240, 200));
        paper(cv::Rect(size.width / 2, 0, size.width - size.width / 2, size.height)).setTo(cv::Scalar(180, 220, 140));
        return paper;
    };
    for (const cv::Size size : {cv::Size(kW / 2, kH / 2), cv::Size(kW * 2, kH * 3)}) {
        SCOPED_TRACE(testing::Message() << size);
        const SketchResult result = run(kEffectEdges, uniformPhoto({90, 90, 90}), splitPaper(size));
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.picture.size(), cv::Size(kW, kH));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(0, 0), cv::Vec3b(250, 240, 200));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(kH - 1, 3), cv::Vec3b(250, 240, 200));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(kH - 1, kW - 1), cv::Vec3b(180, 220, 140));
        EXPECT_EQ(result.picture.at<cv::Vec3b>(0, kW - 4), cv::Vec3b(180, 220, 140));
    }
}

// ---- runs share nothing ----

TEST(SketchEffectRuns, ConcurrentRunsMatchRunsOneByOne)
{
    cv::Mat photo(kH, kW, CV_8UC4);
    cv::randu(photo, 0, 256);
    const cv::Mat paper = texturedPaper();
    std::vector<SketchResult> alone(kSketchEffectCount), together(kSketchEffectCount);
    for (int effect = 0; effect < kSketchEffectCount; ++effect)
        alone[effect] = run(effect, photo, paper, true);
    std::vector<std::thread> workers;
    for (int effect = 0; effect < kSketchEffectCount; ++effect)
        workers.emplace_back([&, effect] { together[effect] = run(effect, photo, paper, true); });
    for (std::thread& worker : workers)
        worker.join();
    for (int effect = 0; effect < kSketchEffectCount; ++effect) {
        SCOPED_TRACE(effect);
        ASSERT_TRUE(alone[effect].ok) << alone[effect].error;
        ASSERT_TRUE(together[effect].ok) << together[effect].error;
        EXPECT_TRUE(samePixels(alone[effect].picture, together[effect].picture));
    }
}

} // namespace
