// The photo picker on a large folder, in a window under Xvfb (started here when DISPLAY is not
// set), driven by the window's own 60-a-second tick as in the program: the picker opens, the grid
// scrolls from top to bottom a row per frame, waits there for the thumbnails on screen, and is
// cancelled, the delegate dismissing it as the program's does. Prints the time the picker takes
// to show, until half of its first screen of thumbnails shows and all of it, and the peak
// resident size until then; the process's resident size and heap in use (malloc's count) before
// the picker opens, at the most while browsing, at the bottom, and after Cancel; the time Cancel
// and the picker's release take on the main thread: at the bottom, with nothing left to make,
// and in a second picker cancelled while its first screen is being made. Also the main thread's
// CPU time for a frame of the scroll (the window's drawing of the grid).
//
//   picker_bench [--count N] [--width W] [--height H] [--folder DIR] [--open-only]
//
// --open-only stops after the first screen: the time the picker takes to show and its peak
// resident size, for folders too large to scroll through a row a frame.
//
// The pictures are JPEGs this bench writes itself (a gradient with noise, so that they compress
// as photos do); a folder that already holds N of them at that size is used again.

#include "../tests/platform/window/XServer.h"
#include "Median.h"
#include "TemporaryFolder.h"
#include "ThreadCpuTime.h"

#include "foundation/DeviceProfile.h"
#include "foundation/HeapTuning.h"
#include "foundation/RunLoop.h"
#include "gl/GLContext.h"
#include "services/ImagePickerController.h"
#include "services/PhotoLibrary.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kFrame = 1.0 / 60;
constexpr double kWaitLimit = 600;  // seconds for the thumbnails of one screen

struct Options {
    int count = 2000;
    int width = 1600;
    int height = 1000;
    std::string folder;
    bool openOnly = false;  // only opens the picker, waits for its first screen and cancels
};

struct Memory {
    double residentMB = 0;
    double heapMB = 0;
};

Memory memoryNow()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const struct mallinfo2 heap = mallinfo2();
    return {static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20),
            static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20)};
}

// The process's resident size at its most since the last reset (the kernel's high-water mark).
double peakResidentMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;  // in kB
    }
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

Memory larger(const Memory& a, const Memory& b)
{
    return {std::max(a.residentMB, b.residentMB), std::max(a.heapMB, b.heapMB)};
}

std::string pictureName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "photo_%05d.jpg", index);
    return name;
}

// One picture: a gradient whose colours and direction change with `seed`, with noise.
std::vector<uint8_t> photoPixels(int width, int height, int seed)
{
    std::minstd_rand noise(static_cast<unsigned>(seed) + 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const int tint = seed * 37 % 256;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            const int grain = static_cast<int>(noise() % 24);
            row[x * 3] = static_cast<uint8_t>((x * 255 / width + tint + grain) % 256);
            row[x * 3 + 1] = static_cast<uint8_t>((y * 255 / height + grain) % 256);
            row[x * 3 + 2] = static_cast<uint8_t>((tint * 2 + (x + y) * 128 / (width + height) + grain) % 256);
        }
    }
    return pixels;
}

bool folderIsMade(const Options& options)
{
    const std::string mark = options.folder + "/.made";
    int count = 0, width = 0, height = 0;
    std::ifstream(mark) >> count >> width >> height;
    return count == options.count && width == options.width && height == options.height;
}

bool makeFolder(const Options& options)
{
    std::filesystem::remove_all(options.folder);
    std::filesystem::create_directories(options.folder);
    for (int i = 0; i < options.count; ++i) {
        LMRef<Image> photo = Image::imageWithPixels(options.width, options.height, 8, 24,
                                                    static_cast<size_t>(options.width) * 3, ColorModel::RGB,
                                                    kImageAlphaNone, photoPixels(options.width, options.height, i));
        if (!photo || !photo->writeJPEGToFile(options.folder + "/" + pictureName(i), 0.85))
            return false;
    }
    std::ofstream(options.folder + "/.made") << options.count << ' ' << options.width << ' ' << options.height;
    return true;
}

class DismissingDelegate final : public ImagePickerControllerDelegate {
public:
    explicit DismissingDelegate(ViewController& presenter) : presenter_(presenter) {}
    // Not animated, so that the picker goes within the timed Cancel.
    void imagePickerControllerDidCancel(ImagePickerController&) override { presenter_.dismissViewController(false); }

private:
    ViewController& presenter_;
};

// The picture cells the grid shows, and those of them that have their thumbnail or their mark.
struct ScreenCount {
    size_t shown = 0;
    size_t loaded = 0;
};

ScreenCount countScreen(const ImagePickerController& picker, const ScrollView& grid)
{
    const double top = grid.bounds().origin.y, bottom = top + grid.bounds().size.height;
    ScreenCount count;
    for (const LMRef<View>& view : grid.subviews()) {
        const auto* cell = dynamic_cast<const Button*>(view.get());
        if (!cell || cell->isHidden() || static_cast<size_t>(cell->tag()) < picker.albumCount())
            continue;
        if (RectGetMaxY(cell->frame()) <= top || RectGetMinY(cell->frame()) >= bottom)
            continue;
        const size_t index = static_cast<size_t>(cell->tag()) - picker.albumCount();
        ++count.shown;
        count.loaded += cell->imageForState(kControlStateNormal) || !picker.cellError(index).empty() ? 1 : 0;
    }
    return count;
}

bool screenIsLoaded(const ImagePickerController& picker, const ScrollView& grid)
{
    const ScreenCount count = countScreen(picker, grid);
    return count.loaded == count.shown;
}

// Runs the loop a frame at a time until `done`; answers the seconds taken.
double waitFor(const std::function<bool()>& done, Memory& peak)
{
    const auto start = std::chrono::steady_clock::now();
    const LMRef<RunLoop> loop = RunLoop::main();
    while (!done() && Seconds(std::chrono::steady_clock::now() - start).count() < kWaitLimit) {
        loop->runUntilDate(loop->now() + kFrame);
        peak = larger(peak, memoryNow());
    }
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// Until the screen's thumbnails show.
double waitForScreen(const ImagePickerController& picker, const ScrollView& grid, Memory& peak)
{
    return waitFor([&] { return screenIsLoaded(picker, grid); }, peak);
}

LMRef<ImagePickerController> openPicker(ViewController& root, ImagePickerControllerDelegate& delegate)
{
    LMRef<ImagePickerController> picker = ImagePickerController::imagePickerController();
    picker->setDelegate(&delegate);
    root.presentViewController(picker.get(), false);
    return picker;
}

// The seconds the main thread spends on the user's Cancel and on letting the picker go, the
// dismissal's own turn of the loop (which draws a frame) left out.
double cancelAndRelease(LMRef<ImagePickerController>& picker)
{
    auto start = std::chrono::steady_clock::now();
    picker->cancel();
    double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    RunLoop::main()->runOnce();
    start = std::chrono::steady_clock::now();
    picker = nullptr;
    return spent + Seconds(std::chrono::steady_clock::now() - start).count();
}

void settle(double seconds)
{
    const LMRef<RunLoop> loop = RunLoop::main();
    loop->runUntilDate(loop->now() + seconds);
}

void printRow(const char* stage, const Memory& memory)
{
    std::printf("%-30s %10.1f %10.1f\n", stage, memory.residentMB, memory.heapMB);
}

// Scrolls a row a frame to the bottom, as a steady drag would, waits there for the last screen
// and cancels; then cancels a second picker while it makes its first screen. Prints what it saw.
void browseAndCancel(ViewController& root, ImagePickerControllerDelegate& delegate,
                     LMRef<ImagePickerController>& picker, const Memory& before, Memory& peak)
{
    ScrollView* grid = picker->grid();
    const double pitch = picker->cell(0)->frame().size.height + ImagePickerController::kCellSpacing;
    const double bottom = std::max(0.0, grid->contentSize().height - grid->bounds().size.height);
    std::vector<double> frameCpu;
    for (double y = pitch;; y += pitch) {
        grid->setContentOffset({0, std::min(bottom, y)});
        const double cpu = threadCpuMilliseconds();
        settle(kFrame);
        frameCpu.push_back(threadCpuMilliseconds() - cpu);
        peak = larger(peak, memoryNow());
        if (y >= bottom)
            break;
    }
    const double lastScreen = waitForScreen(*picker, *grid, peak);
    settle(0.5);
    const Memory atBottom = memoryNow();
    peak = larger(peak, atBottom);

    const double cancelTime = cancelAndRelease(picker);
    settle(1.0);
    const Memory after = memoryNow();

    // The first thumbnail has come and the workers are on the next ones.
    picker = openPicker(root, delegate);
    while (!picker->cell(0)->imageForState(kControlStateNormal) && picker->cellError(0).empty())
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.001);
    const double cancelWhileMaking = cancelAndRelease(picker);

    std::printf("%-30s %10s %10s\n", "stage", "RSS MB", "heap MB");
    printRow("before the picker", before);
    printRow("browsing, at the most", peak);
    printRow("browsing, at the bottom", atBottom);
    printRow("after Cancel", after);
    std::printf("last screen, after the scroll: %.0f ms\n", lastScreen * 1000);
    std::printf("main thread per scrolled frame: %.2f ms (median of %zu)\n", median(frameCpu), frameCpu.size());
    std::printf("Cancel and release on the main thread: %.2f ms at the bottom, %.2f ms while making thumbnails\n",
                cancelTime * 1000, cancelWhileMaking * 1000);
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--open-only") == 0)
            options.openOnly = true;
        else if (i + 1 == argc)
            break;
        else if (std::strcmp(argv[i], "--count") == 0)
            options.count = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--width") == 0)
            options.width = std::max(16, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--height") == 0)
            options.height = std::max(16, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--folder") == 0)
            options.folder = argv[++i];
    }
    if (options.folder.empty())
        options.folder = (temporaryFolderOrExit("picker_bench") /
                          ("picker_bench_" + std::to_string(options.count) + "_" + std::to_string(options.width) +
                           "x" + std::to_string(options.height)))
                             .string();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemoryInProcess();
    preferSingleThreadedSoftwareRendering();
    const Options options = parse(argc, argv);
    if (!XServer::unavailableReason().empty()) {
        std::fprintf(stderr, "picker_bench: %s\n", XServer::unavailableReason().c_str());
        return 1;
    }
    const auto making = std::chrono::steady_clock::now();
    const bool reused = folderIsMade(options);
    if (!reused && !makeFolder(options)) {
        std::fprintf(stderr, "picker_bench: cannot write the pictures into %s\n", options.folder.c_str());
        return 1;
    }
    std::printf("picker_bench: %d JPEGs of %d x %d in %s (%s in %.1f s)\n", options.count, options.width,
                options.height, options.folder.c_str(), reused ? "found" : "made",
                Seconds(std::chrono::steady_clock::now() - making).count());

    const Size screen = DeviceProfile::current().screenBounds().size;
    LMRef<SDLDisplay> display = SDLDisplay::open("picker_bench", screen, 1);
    if (!display) {
        std::fprintf(stderr, "picker_bench: no window\n");
        return 1;
    }
    PhotoLibrary::shared().setFolder(options.folder);
    LMRef<Window> window = Window::windowWithFrame({PointZero, screen});
    LMRef<ViewController> root = ViewController::viewController();
    window->setRootViewController(root.get());
    window->makeKeyAndVisible();
    display->setRootWindow(window.get());
    display->attachToRunLoop(*RunLoop::main());
    settle(0.5);
    const Memory before = memoryNow();

    DismissingDelegate delegate(*root);
    resetPeakResident();
    const auto opening = std::chrono::steady_clock::now();
    LMRef<ImagePickerController> picker = openPicker(*root, delegate);
    const double shown = Seconds(std::chrono::steady_clock::now() - opening).count();
    Memory peak = memoryNow();
    const auto loadedShare = [&](double share) {
        const ScreenCount count = countScreen(*picker, *picker->grid());
        return static_cast<double>(count.loaded) >= share * static_cast<double>(count.shown);
    };
    waitFor([&] { return loadedShare(0.5); }, peak);
    const double halfScreen = Seconds(std::chrono::steady_clock::now() - opening).count();
    waitForScreen(*picker, *picker->grid(), peak);
    const double firstScreen = Seconds(std::chrono::steady_clock::now() - opening).count();
    const double openingPeakMB = peakResidentMB();
    std::printf("picker shown (folder listed, grid laid out): %.0f ms\n", shown * 1000);
    std::printf("first screen of thumbnails, half of it and all: %.0f ms, %.0f ms\n", halfScreen * 1000,
                firstScreen * 1000);
    std::printf("resident size before the picker, at the most until its first screen: %.1f MB, %.1f MB\n",
                before.residentMB, openingPeakMB);
    if (options.openOnly)
        cancelAndRelease(picker);
    else
        browseAndCancel(*root, delegate, picker, before, peak);

    display = nullptr;
    window = nullptr;
    root = nullptr;
    PhotoLibrary::shared().setFolder({});
    RunLoop::purgeMain();
    return 0;
}
