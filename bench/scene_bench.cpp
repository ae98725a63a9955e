// The sketch scene headless: a 640-pixel photo picked until its sketch shows, step by step; three
// picked files (a 640 x 960 PNG, a 12 MP JPEG, a 16 MP PNG) against OpenCV; the idle scene's frame.
//
//   scene_bench [--runs N] [--effect N]
//
// Steps, each timed alone: the photo's decode, the upright-and-scale, the snapshot read-back,
// the effect, the upload of the result; then the whole road from the picked photo to the frame
// that shows the sketch, frames stepped on a hand-driven clock so that waiting for the next
// frame boundary is not counted. Each picked file is then taken as the picker takes it (read and
// decoded at reduced size, the scene's intake, frames until the sketch shows, and the waits for
// the effect worker between them) and set against OpenCV in the same run: the same file read and
// decoded whole (its decode also shown alone), area-resized to the 640-pixel picture and dodged
// (grey, inverted, blurred, divided). The idle scene's milliseconds per frame, its share of a core at
// 60 frames per second and its heap allocations per frame (the program's and the GL driver's)
// close the table.

#include "Median.h"
#include "TemporaryFolder.h"
#include "road/HeadlessStage.h"
#include "scene/HelloWorld.h"

#include "effects/ImageConversions.h"
#include "photo/ScaleAndRotate.h"

#include "director/LMDirector.h"
#include "textures/LMTexture2D.h"

#include "AllocationCounter.h"

#include "foundation/DeviceProfile.h"
#include "foundation/FileSystem.h"
#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "ui/ImageNamed.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double timeOnce(const std::function<void()>& work)
{
    const Steady::time_point start = Steady::now();
    work();
    return msSince(start);
}

// A 640 by 480 photo with shapes and a gradient, encoded as PNG as a picked file would be.
std::vector<uint8_t> photoFile()
{
    cv::Mat pixels(480, 640, CV_8UC4);
    for (int y = 0; y < pixels.rows; ++y)
        pixels.row(y).setTo(cv::Scalar(80 + y / 4, 120, 200 - y / 3, 255));
    cv::circle(pixels, {220, 240}, 120, cv::Scalar(30, 40, 50, 255), cv::FILLED);
    cv::rectangle(pixels, {380, 100}, {560, 380}, cv::Scalar(240, 220, 200, 255), cv::FILLED);
    LMRef<Image> image = imageFromPremultipliedRGBA(pixels);
    return image->pngRepresentation();
}

// A photo-like picture: soft light over the whole frame, shapes with hard edges and sensor grain,
// so that neither codec finds it unusually easy.
cv::Mat photoLikePixels(int width, int height)
{
    cv::RNG rng(width * 7919 + height);
    cv::Mat coarse(12, 16, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 40, 220);
    cv::Mat pixels;
    cv::resize(coarse, pixels, {width, height}, 0, 0, cv::INTER_CUBIC);
    const int unit = std::min(width, height);
    for (int i = 0; i < 40; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        cv::circle(pixels, centre, rng.uniform(unit / 40, unit / 6), colour, cv::FILLED, cv::LINE_AA);
    }
    cv::Mat grain(height, width, CV_8UC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, 6);
    cv::add(pixels, grain, pixels, cv::noArray(), CV_8UC3);
    return pixels;
}

struct PickedFile {
    const char* name;
    std::string path;
};

// The three files of the pick table, written once into `folder`.
std::vector<PickedFile> writePickedFiles(const std::string& folder)
{
    struct Recipe {
        const char* name;
        const char* file;
        int width, height;
    };
    const Recipe recipes[] = {{"640 x 960 PNG", "portrait.png", 640, 960},
                              {"12 MP JPEG", "camera.jpg", 4000, 3000},
                              {"16 MP PNG", "large.png", 4896, 3264}};
    std::vector<PickedFile> files;
    for (const Recipe& recipe : recipes) {
        std::vector<uint8_t> bytes;
        const std::string path = folder + "/" + recipe.file;
        if (!cv::imencode(std::filesystem::path(path).extension().string(), photoLikePixels(recipe.width, recipe.height),
                          bytes)
            || !writeFileAtomically(path, bytes))
            return {};
        files.push_back({recipe.name, path});
    }
    return files;
}

// The baseline: the file decoded whole, area-resized to the 640-pixel picture, then a plain dodge.
// `decodeMs` receives the time of the read and decode alone.
cv::Mat openCVSketch(const std::string& path, double& decodeMs)
{
    const Steady::time_point start = Steady::now();
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return {};
    const cv::Mat photo = cv::imdecode(cv::Mat(1, int(bytes.size()), CV_8UC1, bytes.data()), cv::IMREAD_COLOR);
    decodeMs = msSince(start);
    const double shrink = kMaxPhotoSide / std::max(photo.cols, photo.rows);
    cv::Mat picture, grey, blurred, sketch;
    cv::resize(photo, picture, wholePixels({photo.cols * shrink, photo.rows * shrink}), 0, 0, cv::INTER_AREA);
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(255 - grey, blurred, {21, 21}, 0);
    cv::divide(grey, 255 - blurred, sketch, 256);
    return sketch;
}

// Steps frames, working as fast as it can, until the scene shows a sketch: the frame that takes
// the worker's result composed the canvas before it, so the sketch shows on the one after. The
// time spent waiting for the worker is idle time of the main thread, not frames.
void stepUntilSketch(HelloWorld& layer, double& frameMs)
{
    LMDirector* director = LMDirector::sharedDirector();
    while (!layer.finalSprite3() || layer.sketching()) {
        frameMs += timeOnce([&] { director->drawScene(); });
        if (layer.sketching())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    frameMs += timeOnce([&] { director->drawScene(); });
}

struct Row {
    const char* name;
    std::vector<double> ms = {};
};

// The bundle's start photo sketched on a paper at the canvas size, as the headless run saves it:
// the paper's grain is what costs when encoding.
LMRef<Image> savedSketch()
{
    constexpr int kSavedPaper = 5;
    LMRef<Image> photo = imageNamed("beauty.png");
    LMRef<Image> paper = imageNamed("gf1_paper_" + std::to_string(kSavedPaper) + ".png");
    if (!photo || !paper)
        return nullptr;
    SketchJob job;
    job.snapshot = resizedTo(CreateIplImageFromUIImageRGBA(*photo), {320, 480});
    job.paper = resizedTo(CreateIplImageFromUIImageRGB(*paper), {320, 480});
    const SketchResult result = runSketchEffect(job);
    if (!result.ok)
        return nullptr;
    // Saving reads the canvas back: premultiplied R, G, B, A.
    return imageFromPremultipliedRGBA(CreateIplImageFromUIImageRGBA(*imageOfEffectPicture(result.picture)));
}

// Saving the sketch, against OpenCV's PNG encoder given the same pixels.
void printSaveCost(int runs)
{
    LMRef<Image> sketch = savedSketch();
    if (!sketch) {
        std::fprintf(stderr, "scene_bench: no sketch to save (is the bundle there?)\n");
        return;
    }
    cv::Mat bgr;
    cv::cvtColor(CreateIplImageFromUIImageRGBA(*sketch), bgr, cv::COLOR_RGBA2BGR);
    Row ours{"save: our PNG"}, theirs{"save: cv::imencode"};
    std::vector<uint8_t> ourBytes, theirBytes;
    for (int i = 0; i < runs; ++i) {
        ours.ms.push_back(timeOnce([&] { ourBytes = sketch->pngRepresentation(Image::PngAlpha::DropWhenOpaque); }));
        theirs.ms.push_back(timeOnce([&] { cv::imencode(".png", bgr, theirBytes); }));
    }
    std::printf("%-22s %10.2f   %zu bytes\n", ours.name, median(ours.ms), ourBytes.size());
    std::printf("%-22s %10.2f   %zu bytes\n", theirs.name, median(theirs.ms), theirBytes.size());
    std::printf("%-22s %10.2f   size %.2f\n", "  ratio", median(ours.ms) / median(theirs.ms),
                double(ourBytes.size()) / double(theirBytes.size()));
}

// Each file picked until its sketch shows, against the baseline, interleaved run by run; the
// files are written into `folder`.
void printPickCost(HelloWorld& layer, int runs, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<PickedFile> files = writePickedFiles(folder);
    if (files.empty())
        std::fprintf(stderr, "scene_bench: the picked files could not be written to %s\n", folder.c_str());
    std::printf("%-22s %10s %10s %10s %10s %10s %10s %10s %8s\n", "picked file", "decode", "intake", "frames",
                "waits", "shown", "cv decode", "opencv", "ratio");
    for (const PickedFile& file : files) {
        Row decode{"decode"}, intake{"intake"}, frames{"frames"}, waits{"waits"}, shown{"shown"},
            baselineDecode{"cv decode"}, baseline{"opencv"};
        for (int i = 0; i < runs; ++i) {
            double frameMs = 0;
            const Steady::time_point picked = Steady::now();
            LMRef<Image> photo;
            decode.ms.push_back(timeOnce([&] {
                photo = Image::imageWithContentsOfFile(file.path, DecodeTarget{int(kMaxPhotoSide), 0});
            }));
            intake.ms.push_back(timeOnce([&] { layer.newBaseImage(*photo); }));
            stepUntilSketch(layer, frameMs);
            shown.ms.push_back(msSince(picked));
            frames.ms.push_back(frameMs);
            waits.ms.push_back(shown.ms.back() - decode.ms.back() - intake.ms.back() - frameMs);
            double cvDecodeMs = 0;
            baseline.ms.push_back(timeOnce([&] { (void)openCVSketch(file.path, cvDecodeMs); }));
            baselineDecode.ms.push_back(cvDecodeMs);
        }
        std::printf("%-22s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %8.2f\n", file.name, median(decode.ms),
                    median(intake.ms), median(frames.ms), median(waits.ms), median(shown.ms),
                    median(baselineDecode.ms), median(baseline.ms), median(shown.ms) / median(baseline.ms));
    }
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    int effect = kEffectErosionPencil;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--effect")
            effect = std::clamp(std::atoi(argv[i + 1]), 0, kSketchEffectCount - 1);
    }
    const std::string pickedFolder =
scratchFolderOrExit("scene_bench").string();
    keepFreedMemoryInProcess();
    preferSingleThreadedSoftwareRendering();
    RunLoop::main()->setClock(std::make_shared<ManualClock>(1000.0));
    ProfileSceneHost host(DeviceProfile::current());
    std::optional<HeadlessStage> stage = prepareHeadlessDirector(host.rootViewSize());
    if (!stage)
        return 1;
    LMRef<LMScene> scene = HelloWorld::scene(host);
    HelloWorld* layer = HelloWorld::layerOfScene(scene.get());
    if (!layer) {
        std::fprintf(stderr, "scene_bench: the scene could not be built (is the bundle there?)\n");
        return 1;
    }
    LMDirector* director = LMDirector::sharedDirector();
    director->runWithScene(scene.get());
    director->drawScene();
    layer->setCurrentSketchEffect(effect);

    const std::vector<uint8_t> file = photoFile();
    Row decode{"photo decode"}, upright{"upright and scale"}, readBack{"snapshot read-back"}, run{"effect"},
        upload{"texture upload"}, frame{"frame with sketch"}, road{"picked -> shown"}, roadFrames{"  of which frames"};
    for (int i = 0; i < runs; ++i) {
        LMRef<Image> photo, scaled, snapshot;
        decode.ms.push_back(timeOnce([&] { photo = Image::imageWithData(file); }));
        upright.ms.push_back(timeOnce([&] { scaled = scaleAndRotateImage(*photo); }));
        readBack.ms.push_back(timeOnce([&] { snapshot = layer->target()->getUIImageFromBuffer(); }));
        SketchJob job;
        job.snapshot = CreateIplImageFromUIImageRGBA(*snapshot);
        job.effect = effect;
        job.paper = layer->paperIplImage();
        SketchResult result;
        run.ms.push_back(timeOnce([&] { result = runSketchEffect(job); }));
        LMRef<Image> picture = imageOfEffectPicture(result.picture);
        upload.ms.push_back(timeOnce([&] { (void)LMTexture2D::textureWithImage(picture.get()); }));

        double frameMs = 0;
        const Steady::time_point picked = Steady::now();
        LMRef<Image> again = Image::imageWithData(file);
        layer->newBaseImage(*again);
        stepUntilSketch(*layer, frameMs);
        road.ms.push_back(msSince(picked));
        roadFrames.ms.push_back(frameMs);
        frame.ms.push_back(timeOnce([&] { director->drawScene(); }));
    }

    std::printf("scene_bench: effect %d, 640 x 480 photo, %d runs, medians\n", effect, runs);
    std::printf("%-22s %10s\n", "step", "ms");
    for (const Row* row : {&decode, &upright, &readBack, &run, &upload, &frame, &road, &roadFrames})
        std::printf("%-22s %10.2f\n", row->name, median(row->ms));

    printPickCost(*layer, runs, pickedFolder);
    printSaveCost(runs);

    constexpr int kIdleFrames = 300;
    for (int i = 0; i < 30; ++i)
        director->drawScene();
    // The GL driver's own allocations are told apart from the program's: a software rasteriser
    // takes a block for every draw call it is given.
    const AllocationCounter::CountApart driver(AllocationCounter::kGLDriverFileName);
    AllocationCounter::start();
    const Steady::time_point idleStart = Steady::now();
    for (int i = 0; i < kIdleFrames; ++i)
        director->drawScene();
    const double idleMs = msSince(idleStart) / kIdleFrames;
    const uint64_t allocations = AllocationCounter::stop();
    const uint64_t driverAllocations = AllocationCounter::countedApart();
    const auto perFrame = [](uint64_t count) { return static_cast<double>(count) / kIdleFrames; };
    std::printf("%-22s %10.2f\n", "idle ms/frame", idleMs);
    std::printf("%-22s %9.1f%%\n", "idle CPU at 60 fps", idleMs / (1000.0 / 60) * 100);
    std::printf("%-22s %10.2f\n", "idle allocs/frame", perFrame(allocations));
    if (AllocationCounter::seesCallers()) {
        std::printf("%-22s %10.2f\n", "  in the program", perFrame(allocations - driverAllocations));
        std::printf("%-22s %10.2f\n", "  in the GL driver", perFrame(driverAllocations));
    }

    scene = nullptr;
    stage->tearDown();
    return 0;
}
