// The seven effects at their default settings against a reference written from the effects'
// arithmetic alone, in plain C++ without OpenCV: fixed-point grey, replicated borders, the small
// fixed Gaussian kernels, box averages, min-erosion, central differences, the integer dodge and
// the floored paper multiply. Any drift in an OpenCV call, a border or a rounding shows up here.

#include "effects/SketchEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// A picture of int samples, channels interleaved.
struct Plane {
    // Samples are stored row by row with channels interleaved, so sample (x, y, c) sits at index
    // (y * width + x) * channels + c. at() does no bounds check, so callers keep x, y and c in
    // range.
    int width = 0, height = 0, channels = 1;
    std::vector<int> samples;

    // The vector is sized and zero-filled here, so a Plane built by map() starts all black before
    // every sample is written.
    Plane(int w, int h, int c) : width(w), height(h), channels(c), samples(size_t(w) * h * c) {}
    int& at(int x, int y, int c = 0) { return samples[(size_t(y) * width + x) * channels + c]; }
    int at(int x, int y, int c = 0) const { return samples[(size_t(y) * width + x) * channels + c]; }
    // Replicated border: coordinates outside read the nearest edge pixel.
    int clamped(int x, int y, int c = 0) const
    {
        // Out-of-range coordinates are pulled to the nearest edge: on a 61-pixel-wide plane, x =
        // -2 reads column 0 and x = 63 reads column 60. This needs a plane of at least one row and
        // one column.
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), c);
    }
};

// Builds a plane of the input's size but with `channels` channels, filling each sample in row
// order from f. The lambdas read only from the planes they capture and never from the output, so
// no sample sees a neighbour's new value.
Plane map(const Plane& in, int channels, const std::function<int(int x, int y, int c)>& f)
{
    Plane out(in.width, in.height, channels);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < channels; ++c)
                out.at(x, y, c) = f(x, y, c);
    return out;
}

int saturate(int v) { return std::clamp(v, 0, 255); }

// Grey with weights (w0, w1, w2) on channels 0, 1, 2, in 15-bit fixed point, rounded.
Plane grey(const Plane& p, int w0, int w1, int w2)
{
    return map(p, 1, [&](int x, int y, int) {
        // Each weight set sums to 32768 = 2^15, and adding 1 << 14 before the shift rounds half
        // up. White (255, 255, 255) gives (255 * 32768 + 16384) >> 15 = 255.
        return (p.at(x, y, 0) * w0 + p.at(x, y, 1) * w1 + p.at(x, y, 2) * w2 + (1 << 14)) >> 15;
    });
}
// The weights apply to channels 0, 1 and 2 of the RGB data, in that order.
Plane trueGrey(const Plane& rgb) { return grey(rgb, 9798, 19235, 3735); }
// B, G, R weights on R, G, B data.
Plane swappedGrey(const Plane& rgb) { return grey(rgb, 3735, 19235, 9798); }

Plane invert(const Plane& p)
{
    return map(p, p.channels, [&](int x, int y, int c) { return 255 - p.at(x, y, c); });
}

// Separable Gaussian with exact integer weights, rounded half up.
Plane gaussian(const Plane& p, int size)
{
    // k3 sums to 4 and k7 to 64, so the 2-D denominators are 16 and 4096. Any size other than 3
    // takes the 7-tap kernel.
    static const std::vector<int> k3 = {1, 2, 1}, k7 = {2, 7, 14, 18, 14, 7, 2};
    const std::vector<int>& k = size == 3 ? k3 : k7;
    const int r = size / 2;
    int total = 0;
    for (int w : k)
        total += w;
    const int denominator = total * total;
    return map(p, p.channels, [&](int x, int y, int c) {
        int sum = 0;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                sum += k[i + r] * k[j + r] * p.clamped(x + i, y + j, c);
        // The sum is never negative, so integer division floors and adding half the denominator
        // rounds half up. With size 3, a sum of 24 gives (24 + 8) / 16 = 2, so 1.5 becomes 2.
        return (sum + denominator / 2) / denominator;
    });
}

// Normalised box of odd size, rounded to nearest.
Plane box(const Plane& p, int size)
{
    const int r = size / 2, area = size * size;
    return map(p, p.channels, [&](int x, int y, int c) {
        int sum = 0;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                sum += p.clamped(x + i, y + j, c);
        // (2 * sum + area) / (2 * area) equals floor(sum / area + 0.5). With size 15 (area 225), a
        // sum of 337 gives 899 / 450 = 1, and 338 gives 901 / 450 = 2.
        return (2 * sum + area) / (2 * area);
    });
}

// n passes of the 3 by 3 minimum.
Plane erode(Plane p, int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        const Plane in = p;
        p = map(in, in.channels, [&](int x, int y, int c) {
            // Starting from 255, the largest sample, lets the nine neighbours' minimum win. Border
            // pixels count their replicated edge neighbours.
            int m = 255;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    m = std::min(m, in.clamped(x + i, y + j, c));
            return m;
        });
    }
    return p;
}

// When e is 255 the divisor would be zero, so the result is fixed at 255. Otherwise the result is
// floored and capped: a = 100, e = 55 gives 25600 / 200 = 128, and e = 155 gives 256, capped to
// 255.
int dodge(int a, int e) { return e == 255 ? 255 : std::min(255, 256 * a / (255 - e)); }

Plane dodge(const Plane& base, const Plane& blend)
{
    // blend must have base's size and channel count, because both are read at the same index.
    return map(base, base.channels, [&](int x, int y, int c) { return dodge(base.at(x, y, c), blend.at(x, y, c)); });
}

Plane spread(const Plane& g)
{
    // Copies the single grey sample into all three channels, so a grey picture can meet the
    // 3-channel paper.
    return map(g, 3, [&](int x, int y, int) { return g.at(x, y); });
}

Plane multiplyPaper(const Plane& picture, const Plane& paper)
{
    // The product is floored: a paper value of 250 over a picture value of 100 gives 25000 / 255 =
    // 98.
    return map(picture, 3, [&](int x, int y, int c) { return paper.at(x, y, c) * picture.at(x, y, c) / 255; });
}

// Round half to even, as OpenCV's conversions of float sums do.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

Plane halfAndHalf(const Plane& a, const Plane& b)
{
    // An odd sum lands exactly on a half and is rounded to even: 3 + 4 gives 3.5, which becomes 4,
    // while 2 + 3 gives 2.5, which becomes 2.
    return map(a, a.channels, [&](int x, int y, int c) { return roundHalfEven((a.at(x, y, c) + b.at(x, y, c)) * 0.5); });
}

int squaringPasses(int u, int n)
{
    // Each pass floors u * u / 255. 255 stays 255, and 200 goes to 156, then 95, then 35.
    for (int i = 0; i < n; ++i)
        u = u * u / 255;
    return u;
}

// Effects 1 and 5 before the paper: grey, its blurred negative, the half-half mix, the self-dodge
// and three squaring passes, then the Gaussian 3.
Plane blurDodge(const Plane& rgb)
{
    const Plane g = trueGrey(rgb);
    // The grey is mixed half and half with the negative of its 7-tap blur.
    const Plane mix = halfAndHalf(g, invert(gaussian(g, 7)));
    const Plane u = map(mix, 1, [&](int x, int y, int) {
        const int b = mix.at(x, y);
        // Each mixed value is dodged by itself and then squared three times. For b = 100: 25600 /
        // 155 = 165, then 106, 44 and 7. Any b of 128 or more dodges to 255 and stays 255.
        return squaringPasses(dodge(b, b), 3);
    });
    // The 3-tap Gaussian softens the result of the squaring passes.
    return gaussian(u, 3);
}

Plane isodataInk(const Plane& g)
{
    // lo and hi start at opposite ends, so the first sample moves both.
    int lo = 255, hi = 0;
    for (int v : g.samples) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The search starts at the midpoint of the darkest and brightest samples.
    double t = (lo + hi) * 0.5, previous = 0;
    do {
        previous = t;
        double sum[2] = {0, 0}, count[2] = {0, 0};
        for (int v : g.samples) {
            // A sample below t joins class 0, and any other sample joins class 1.
            sum[v < t ? 0 : 1] += v;
            count[v < t ? 0 : 1] += 1;
        }
        // The new threshold is the mean of the two class means. For samples {10, 20, 200}, t goes
        // 105, then 107.5, then 107.5 again.
        t = (sum[0] / count[0] + sum[1] / count[1]) * 0.5;
    } while (std::abs(previous - t) >= 0.5);
    // Pixels strictly above floor(t) become white. In the example, floor(t) = 107, so 10 and 20
    // become 0 and 200 becomes 255.
    return map(g, 1, [&](int x, int y, int) { return g.at(x, y) > std::floor(t) ? 255 : 0; });
}

Plane inkPicture(const Plane& thresholded)
{
    // Dark thresholded pixels (below 128) become full ink, and the 3-tap Gaussian then feathers
    // the ink's edges.
    const Plane alpha = gaussian(map(thresholded, 1, [&](int x, int y, int) { return thresholded.at(x, y) < 128 ? 255 : 0; }), 3);
    // The output has four channels: black colour, with the feathered ink carried in channel 3.
    return map(alpha, 4, [&](int x, int y, int c) { return c == 3 ? alpha.at(x, y) : 0; });
}

Plane sobelEdges(const Plane& g)
{
    return map(g, 1, [&](int x, int y, int) {
        // Central differences over the replicated border: at x = 0, dx is g(1, y) - g(0, y).
        const int dx = g.clamped(x + 1, y) - g.clamped(x - 1, y);
        const int dy = g.clamped(x, y + 1) - g.clamped(x, y - 1);
        // Each doubled magnitude and their sum are clipped to 255, then inverted so edges come out
        // dark. For dx = 30 and dy = -100: 60 + 200 = 260, clipped to 255, giving 0.
        return 255 - saturate(saturate(std::abs(2 * dx)) + saturate(std::abs(2 * dy)));
    });
}

// ---- fixtures ----

// A small photo with gradients, hard shapes, noise and a few translucent pixels, stored inside
// a larger buffer so that its rows are not contiguous.
struct Fixture {
    static constexpr int kWidth = 61, kHeight = 47;
    // The snapshot is a region of a wider buffer filled with 7s, so its rows are 70 pixels apart
    // and any read past a row's end would pick up the 7s.
    cv::Mat backing{kHeight + 4, kWidth + 9, CV_8UC4, cv::Scalar(7, 7, 7, 7)};
    cv::Mat snapshot = backing(cv::Rect(5, 2, kWidth, kHeight));
    // The paper is likewise a region of a wider buffer, this one filled with 1s.
    cv::Mat paperBacking{kHeight + 1, kWidth + 3, CV_8UC3, cv::Scalar(1, 1, 1)};
    cv::Mat paper = paperBacking(cv::Rect(3, 1, kWidth, kHeight));
    // Plain copies of the stored bytes, for the reference to work from.
    Plane rgb{kWidth, kHeight, 3};
    Plane paperPlane{kWidth, kHeight, 3};

    Fixture()
    {
        uint32_t seed = 2024;
        // A linear congruential step with a fixed seed makes the photo identical on every run.
        // Taking seed >> 27 keeps the top 5 bits, so the noise is 0 to 31.
        auto noise = [&] { seed = seed * 1664525u + 1013904223u; return int(seed >> 27); };
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int r = 40 + 3 * x + noise(), g = 30 + 4 * y + noise(), b = 200 - 2 * x - y + noise();
                // The diamond holds the pixels whose city-block distance from (30, 20) is under 9.
                if (std::abs(x - 30) + std::abs(y - 20) < 9) // a dark diamond
                    r = g = b = 20 + noise();
                if (x > 45 && y > 30) // a bright block
                    r = g = b = 235 + noise() / 4;
                // Column 7, on every fifth row, is half transparent.
                int a = (x == 7 && y % 5 == 0) ? 128 : 255;
                cv::Vec4b& px = snapshot.at<cv::Vec4b>(y, x);
                // Colour is stored premultiplied and floored: r = 200 with a = 128 is stored as
                // 25600 / 255 = 100.
                px = cv::Vec4b(uint8_t(saturate(r) * a / 255), uint8_t(saturate(g) * a / 255),
                               uint8_t(saturate(b) * a / 255), uint8_t(a));
                // The reference takes the stored bytes, premultiplication included, so it starts
                // from exactly what the effect reads.
                for (int c = 0; c < 3; ++c)
                    rgb.at(x, y, c) = px[c];
                cv::Vec3b& pp = paper.at<cv::Vec3b>(y, x);
                pp = cv::Vec3b(uint8_t(250 - (x * y) % 23), uint8_t(240 - x % 7), uint8_t(225 + y % 30));
                for (int c = 0; c < 3; ++c)
                    paperPlane.at(x, y, c) = pp[c];
            }
        }
    }

    // firstThresh defaults to false; only the ink test passes true.
    SketchResult run(int effect, bool firstThresh = false) const
    {
        SketchJob job;
        job.snapshot = snapshot;
        job.effect = effect;
        job.paper = paper;
        job.firstThresh = firstThresh;
        return runSketchEffect(job);
    }
};

void expectSamePixels(const cv::Mat& actual, const Plane& expected)
{
    // The sizes and channel count are checked first, so the pixel loop never reads outside either
    // picture.
    ASSERT_EQ(actual.cols, expected.width);
    ASSERT_EQ(actual.rows, expected.height);
    ASSERT_EQ(actual.channels(), expected.channels);
    int mismatches = 0;
    for (int y = 0; y < expected.height; ++y) {
        // Rows are read one pointer at a time because the picture may be a region of a wider
        // buffer.
        const uint8_t* row = actual.ptr<uint8_t>(y);
        for (int x = 0; x < expected.width; ++x) {
            for (int c = 0; c < expected.channels; ++c) {
                const int got = row[x * expected.channels + c];
                // Every mismatch is counted, but only the first five are reported, which keeps the
                // failure output short.
                if (got != expected.at(x, y, c) && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": " << got
                                  << ", reference " << expected.at(x, y, c);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

class SketchReference : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets the same photo and paper.
    Fixture f;
};

TEST_F(SketchReference, ErosionPencil)
{
    // This effect uses B, G, R weights on the R, G, B data.
    const Plane g = swappedGrey(f.rgb);
    // Three passes of 3 by 3 erosion on the negative, then the grey dodged by that result.
    const Plane picture = spread(dodge(g, erode(invert(g), 3)));
    const SketchResult result = f.run(kEffectErosionPencil);
    ASSERT_TRUE(result.ok) << result.error;
    expectSamePixels(result.picture, multiplyPaper(picture, f.paperPlane));
}

TEST_F(SketchReference, BlurDodgePencil)
{
    const SketchResult result = f.run(kEffectBlurDodgePencil);
    ASSERT_TRUE(result.ok) << result.error;
    // The blur-dodge pencil, spread to three channels and multiplied by the paper.
    expectSamePixels(result.picture, multiplyPaper(spread(blurDodge(f.rgb)), f.paperPlane));
}

TEST_F(SketchReference, InkThresholdAutomaticAndManual)
{
    const Plane g = trueGrey(f.rgb);
    const SketchResult automatic = f.run(kEffectInkThreshold, true);
    ASSERT_TRUE(automatic.ok) << automatic.error;
    // The automatic threshold matches the iterative mean-of-means search and reports the value it
    // used.
    expectSamePixels(automatic.picture, inkPicture(isodataInk(g)));
    ASSERT_TRUE(automatic.thresholdEffectVal.has_value());

    const SketchResult manual = f.run(kEffectInkThreshold, false);
    ASSERT_TRUE(manual.ok) << manual.error;
    // A manual run reports no threshold value and cuts at a fixed 75.
    EXPECT_FALSE(manual.thresholdEffectVal.has_value());
    expectSamePixels(manual.picture, inkPicture(map(g, 1, [&](int x, int y, int) { return g.at(x, y) > 75 ? 255 : 0; })));
}

TEST_F(SketchReference, Edges)
{
    const SketchResult result = f.run(kEffectEdges);
    ASSERT_TRUE(result.ok) << result.error;
    // Sobel-like edges of the true grey, spread to three channels and multiplied by the paper.
    expectSamePixels(result.picture, multiplyPaper(spread(sobelEdges(trueGrey(f.rgb))), f.paperPlane));
}

TEST_F(SketchReference, BoxDodgePencil)
{
    const Plane g = trueGrey(f.rgb);
    const SketchResult result = f.run(kEffectBoxDodgePencil);
    ASSERT_TRUE(result.ok) << result.error;
    // A 15 by 15 box average of the negative, a dodge, then a 3-tap Gaussian.
    expectSamePixels(result.picture, multiplyPaper(spread(gaussian(dodge(g, box(invert(g), 15)), 3)), f.paperPlane));
}

TEST_F(SketchReference, PencilWithColour)
{
    const Plane pencil = spread(blurDodge(f.rgb));
    const float opacity = 0.2f;
    const Plane mixed = map(pencil, 3, [&](int x, int y, int c) {
        // The float mix is 80% pencil and 20% photo: pencil 200 with photo 100 gives 160 + 20 =
        // 180.
        const float sum = float(pencil.at(x, y, c)) * (1.0f - opacity) + float(f.rgb.at(x, y, c)) * opacity;
        return saturate(roundHalfEven(sum));
    });
    const SketchResult result = f.run(kEffectPencilWithColour);
    ASSERT_TRUE(result.ok) << result.error;
    expectSamePixels(result.picture, multiplyPaper(mixed, f.paperPlane));
}

TEST_F(SketchReference, ColourPencil)
{
    const SketchResult result = f.run(kEffectColourPencil);
    ASSERT_TRUE(result.ok) << result.error;
    // The same dodge applied to each colour channel, with a 9 by 9 box average instead.
    expectSamePixels(result.picture, multiplyPaper(gaussian(dodge(f.rgb, box(invert(f.rgb), 9)), 3), f.paperPlane));
}

} // namespace
