// Times the seven sketch effects at their default settings on one core, against the plain
// OpenCV dodge pipeline (grey, Gaussian 21, divide) on the same picture.
//
//   effects_bench [--photo FILE]... [--paper FILE] [--runs N] [--out DIR]
//
// Photos go through the same intake as picked photos (upright, at most 640 pixels); without
// --photo a generated 640 by 480 picture is used. The paper defaults to white. With --out each
// effect's result is written as effect-N-<photo name>.png.
//
// The heap is kept from shrinking between runs: otherwise the allocator hands the effects'
// pictures back to the system after every run and each run pays for fresh pages again, which on
// a virtual machine can cost more than the effect itself and hides what the effects compute.

#include "Median.h"
#include "effects/ImageConversions.h"
#include "effects/SketchEffects.h"
#include "photo/ScaleAndRotate.h"

#include "foundation/HeapTuning.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::string> photos;
    std::string paper;
    int runs = 25;
    std::string outDir;
};

const char* const kEffectNames[kSketchEffectCount] = {
    "erosion pencil", "blur-dodge pencil", "ink threshold", "edges",
    "box-dodge pencil", "pencil with colour", "colour pencil",
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (flag == "--photo")
            options.photos.push_back(value);
        else if (flag == "--paper")
            options.paper = value;
        else if (flag == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--out")
            options.outDir = value;
        else
            return false;
    }
    return true;
}

// Gradients, hard shapes and fine noise, like a photo with a face-sized subject.
cv::Mat generatedPhoto()
{
    cv::Mat photo(480, 640, CV_8UC4);
    cv::RNG rng(7);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x)
            photo.at<cv::Vec4b>(y, x) = cv::Vec4b(uint8_t(60 + x / 4 + rng.uniform(0, 12)),
                                                  uint8_t(40 + y / 3 + rng.uniform(0, 12)),
                                                  uint8_t(200 - x / 5 + rng.uniform(0, 12)), 255);
    cv::circle(photo, {320, 220}, 120, cv::Scalar(225, 190, 160, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(photo, {280, 190}, 15, cv::Scalar(30, 30, 40, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(photo, {360, 190}, 15, cv::Scalar(30, 30, 40, 255), cv::FILLED, cv::LINE_AA);
    cv::ellipse(photo, {320, 280}, {50, 20}, 0, 0, 180, cv::Scalar(150, 40, 40, 255), 6, cv::LINE_AA);
    cv::rectangle(photo, {0, 400}, {640, 480}, cv::Scalar(70, 110, 50, 255), cv::FILLED);
    return photo;
}

// The snapshot the frame loop would hand over: the photo after intake, as premultiplied RGBA.
cv::Mat loadPhoto(const std::string& path)
{
    const LMRef<Image> image = Image::imageWithContentsOfFile(path);
    if (!image)
        return {};
    const LMRef<Image> upright = scaleAndRotateImage(*image);
    return upright ? CreateIplImageFromUIImageRGBA(*upright) : cv::Mat();
}

double medianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

cv::Mat plainDodge(const cv::Mat& snapshot)
{
    cv::Mat grey, blurred, sketch;
    cv::cvtColor(snapshot, grey, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(~grey, blurred, cv::Size(21, 21), 0, 0);
    cv::divide(grey, ~blurred, sketch, 256);
    return sketch;
}

void writeResult(const std::string& dir, int effect, const std::string& photoName, const cv::Mat& picture)
{
    const LMRef<Image> image = picture.channels() == 4 ? UIImageFromIplImageWithAlpha(picture) : UIImageFromIplImage(picture);
    const std::string path = (std::filesystem::path(dir) / ("effect-" + std::to_string(effect) + "-" + photoName + ".png")).string();
    if (!image || !image->writePNGToFile(path))
        std::fprintf(stderr, "effects_bench: could not write %s\n", path.c_str());
}

void benchPhoto(const std::string& name, const cv::Mat& snapshot, const cv::Mat& paper, const Options& options)
{
    const double baseline = medianMilliseconds(options.runs, [&] { plainDodge(snapshot); });
    std::printf("\n%s (%dx%d), median of %d runs on one core\n", name.c_str(), snapshot.cols, snapshot.rows, options.runs);
    std::printf("  %-2s %-20s %9s %9s\n", "#", "effect", "ms", "x dodge");
    std::printf("  %-2s %-20s %9.2f %9.2f\n", "-", "plain OpenCV dodge", baseline, 1.0);
    for (int effect = 0; effect < kSketchEffectCount; ++effect) {
        SketchJob job;
        job.snapshot = snapshot;
        job.effect = effect;
        job.paper = paper;
        job.firstThresh = true; // the first run after a new photo
        SketchResult result;
        const double ms = medianMilliseconds(options.runs, [&] { result = runSketchEffect(job); });
        std::printf("  %-2d %-20s %9.2f %9.2f%s\n", effect, kEffectNames[effect], ms, ms / baseline,
                    result.ok ? "" : "  FAILED");
        if (result.ok && !options.outDir.empty())
            writeResult(options.outDir, effect, name, result.picture);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--photo FILE]... [--paper FILE] [--runs N] [--out DIR]\n", argv[0]);
        return 2;
    }
    cv::setNumThreads(1);
    keepFreedMemoryInProcess();
    if (!options.outDir.empty())
        std::filesystem::create_directories(options.outDir);

    std::vector<std::pair<std::string, cv::Mat>> photos;
    for (const std::string& path : options.photos) {
        cv::Mat snapshot = loadPhoto(path);
        if (snapshot.empty()) {
            std::fprintf(stderr, "effects_bench: cannot read the photo %s\n", path.c_str());
            return 1;
        }
        photos.emplace_back(std::filesystem::path(path).stem().string(), snapshot);
    }
    if (photos.empty())
        photos.emplace_back("generated", generatedPhoto());

    cv::Mat paper;
    if (!options.paper.empty()) {
        const LMRef<Image> image = Image::imageWithContentsOfFile(options.paper);
        if (!image) {
            std::fprintf(stderr, "effects_bench: cannot read the paper %s\n", options.paper.c_str());
            return 1;
        }
        paper = CreateIplImageFromUIImageRGB(*image);
    }

    for (const auto& [name, snapshot] : photos) {
        // The scene keeps its paper at canvas size; fit it once so the runs time the effects only.
        const cv::Mat fitted = paper.empty() ? cv::Mat(snapshot.size(), CV_8UC3, cv::Scalar::all(255))
                                             : resizedTo(paper, snapshot.size());
        benchPhoto(name, snapshot, fitted, options);
    }
    return 0;
}
