#include "effects/SketchArithmetic.h"

#include "effects/ImageConversions.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Every (blend, base) pair dodged once; the effects look pixels up instead of dividing.
const std::array<uint8_t, 256 * 256>& colourDodgeTable()
{
    static const std::array<uint8_t, 256 * 256> table = [] {
        std::array<uint8_t, 256 * 256> built{};
        for (int e = 0; e < 256; ++e)
            for (int a = 0; a < 256; ++a)
                built[e * 256 + a] = static_cast<uint8_t>(colourDodge(a, e));
        return built;
    }();
    return table;
}

// Bytes per row that hold pixels (the stride may be larger).
size_t rowBytes(const cv::Mat& image) { return static_cast<size_t>(image.cols) * image.elemSize(); }

// out = floor(paper · out / 255) byte by byte. The vector loop floors x / 255 as
// (x + 1 + (x >> 8)) >> 8, which equals it for every product of two bytes.
void multiplyRow(uint8_t* out, const uint8_t* paper, size_t count)
{
    size_t i = 0;
#if CV_SIMD
    const cv::v_uint16 one = cv::vx_setall_u16(1);
    for (; i + cv::v_uint8::nlanes <= count; i += cv::v_uint8::nlanes) {
        cv::v_uint16 low, high;
        cv::v_mul_expand(cv::vx_load(out + i), cv::vx_load(paper + i), low, high);
        low = (low + one + (low >> 8)) >> 8;
        high = (high + one + (high >> 8)) >> 8;
        cv::v_store(out + i, cv::v_pack(low, high));
    }
#endif
    for (; i < count; ++i)
        out[i] = static_cast<uint8_t>(static_cast<unsigned>(paper[i]) * out[i] / 255u);
}

} // namespace

int colourDodge(int a, int e)
{
    if (e == 255)
        return 255;
    return std::min(255, 256 * a / (255 - e));
}

int selfDodge(int b) { return colourDodge(b, b); }

int strengthPasses(int u, int n)
{
    for (int pass = 0; pass < n; ++pass) {
        const int next = u * u / 255;
        if (next == u)
            break; // 0 and 255 are fixed points; further passes change nothing
        u = next;
    }
    return u;
}

int gaussianSize(int blurValue) { return blurValue % 2 != 0 ? blurValue : blurValue + 1; }

cv::Mat spread(const cv::Mat& grey)
{
    CV_Assert(grey.type() == CV_8UC1);
    cv::Mat three;
    cv::merge(std::array<cv::Mat, 3>{grey, grey, grey}.data(), 3, three);
    return three;
}

void colourDodgeInPlace(cv::Mat& base, const cv::Mat& blend)
{
    CV_Assert(base.depth() == CV_8U && base.type() == blend.type() && base.size() == blend.size());
    const uint8_t* table = colourDodgeTable().data();
    const size_t count = rowBytes(base);
    for (int y = 0; y < base.rows; ++y) {
        uint8_t* a = base.ptr<uint8_t>(y);
        const uint8_t* e = blend.ptr<uint8_t>(y);
        for (size_t i = 0; i < count; ++i)
            a[i] = table[e[i] * 256 + a[i]];
    }
}

void selfDodgeInPlace(cv::Mat& grey, int strength)
{
    CV_Assert(grey.type() == CV_8UC1);
    cv::Mat lookup(1, 256, CV_8UC1);
    for (int b = 0; b < 256; ++b)
        lookup.at<uint8_t>(b) = static_cast<uint8_t>(strengthPasses(selfDodge(b), strength));
    cv::LUT(grey, lookup, grey);
}

void paperMultiply(cv::Mat& picture, const cv::Mat& paper)
{
    if (paper.empty())
        return;
    CV_Assert(picture.type() == CV_8UC3 && paper.type() == CV_8UC3);
    const cv::Mat fitted = resizedTo(paper, picture.size());
    const size_t count = rowBytes(picture);
    for (int y = 0; y < picture.rows; ++y)
        multiplyRow(picture.ptr<uint8_t>(y), fitted.ptr<uint8_t>(y), count);
}

GreyHistogram greyHistogram(const cv::Mat& grey)
{
    CV_Assert(grey.type() == CV_8UC1);
    GreyHistogram histogram{};
    for (int y = 0; y < grey.rows; ++y) {
        const uint8_t* row = grey.ptr<uint8_t>(y);
        for (int x = 0; x < grey.cols; ++x)
            ++histogram[row[x]];
    }
    return histogram;
}

std::pair<int, int> greyLevelRange(const GreyHistogram& histogram)
{
    int lowest = 255, highest = 0;
    for (int level = 0; level < 256; ++level) {
        if (histogram[level] == 0)
            continue;
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    return {lowest, highest};
}

std::pair<double, double> classMeansAroundThreshold(const GreyHistogram& histogram, double threshold)
{
    // Integer sums, so the means equal those of a pixel-by-pixel walk exactly.
    uint64_t count[2] = {0, 0}, sum[2] = {0, 0};
    for (int level = 0; level < 256; ++level) {
        const int upper = level < threshold ? 0 : 1;
        count[upper] += histogram[level];
        sum[upper] += histogram[level] * static_cast<uint64_t>(level);
    }
    return {static_cast<double>(sum[0]) / static_cast<double>(count[0]),
            static_cast<double>(sum[1]) / static_cast<double>(count[1])};
}

double isodataThreshold(cv::Mat& grey, const GreyHistogram& histogram)
{
    const auto [lowest, highest] = greyLevelRange(histogram);
    if (lowest >= highest) {
        grey.setTo(0);
        return 0;
    }
    // With two or more levels the threshold stays strictly between the class means, so neither
    // class is ever empty; each step lowers the spread within the classes, so the loop ends.
    double threshold = (lowest + highest) * 0.5;
    double previous = 0;
    do {
        previous = threshold;
        const auto [lower, upper] = classMeansAroundThreshold(histogram, threshold);
        threshold = (lower + upper) * 0.5;
    } while (std::abs(previous - threshold) >= 0.5);
    cv::threshold(grey, grey, threshold, 255, cv::THRESH_BINARY);
    return threshold;
}
