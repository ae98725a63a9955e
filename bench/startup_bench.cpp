// The program's start in a real window (Xvfb when no display is set), as a user starts it: from
// exec to the window being mapped, to its first drawn frame, and to the start sketch on screen.
//
//   startup_bench [--runs N]
//
// The program is started with a data folder of the bench's own, once unmeasured (so that the
// timed starts are not first runs), then N times. The window is watched from outside through
// the X server: first frame = the window first shows anything but black; sketch on screen = the
// middle of the canvas first shows what it shows a few seconds after the start. A few last
// starts then stay up with their sketch shown: the share of a core the whole process uses and
// the wake-ups a second of all its threads and of its main thread are measured while it is still,
// and again once it is minimised.
//
// A user's machine has a sound device, which the program opens at start and mixes on. Where there
// is none (a container), the program would run without sound, sparing costs no user is spared:
// the bench then gives it OpenAL's null device, which mixes on a thread of its own as a real one.
//
// A desktop session has a session bus, which the window library joins at start. Where none is
// set (Xvfb in a container), joining would first try to launch one on every start, a cost no
// user pays: the bench then runs the program on a session bus of its own.

#include "Median.h"
#include "../tests/platform/window/XServer.h"
#include "PrivateSessionBus.h"
#include "TemporaryFolder.h"

#include "echora/ECDevicePause.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kGiveUpSeconds = 15;
constexpr double kSettledSeconds = 3;
// The watched square in the middle of the canvas, in window pixels.
constexpr int kSquare = 64;
constexpr int kMostDifference = 8;
// After the sketch shows, and again after minimising: a second to settle, then the program's CPU
// and wake-ups are measured. Still, the sound device's quiet spell after the start passes too: the
// device opened with no sound to play sleeps from then on.
constexpr double kIdleSettleSeconds = 1;
constexpr double kStillSettleSeconds = kIdleSettleSeconds + ECDevicePause::kQuietSpell;
constexpr double kIdleSeconds = 5;
// Starts measured idle, for medians: a busy machine's outliers drop out, and each costs 13 s.
constexpr int kIdleRuns = 3;

double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// The program's top-level window, found by its title.
std::optional<Window> findWindow(Display* display, Window under)
{
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool found = std::strcmp(name, "Grafona") == 0;
        XFree(name);
        if (found)
            return under;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findWindow(display, children[i]);
    if (children)
        XFree(children);
    return found;
}

using Square = std::vector<unsigned long>;

// The square in the middle of the window, or empty when the window cannot be read yet.
Square middleSquare(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    const int x = attributes.width / 2 - kSquare / 2, y = attributes.height / 2 - kSquare / 2;
    XImage* image = XGetImage(display, window, x, y, kSquare, kSquare, AllPlanes, ZPixmap);
    if (!image)
        return {};
    Square pixels;
    for (int row = 0; row < kSquare; ++row)
        for (int column = 0; column < kSquare; ++column)
            pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool anythingDrawn(const Square& square)
{
    return std::any_of(square.begin(), square.end(), [](unsigned long pixel) { return pixel != 0; });
}

bool looksLike(const Square& square, const Square& settled)
{
    if (square.size() != settled.size() || settled.empty())
        return false;
    int differing = 0;
    for (size_t i = 0; i < square.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((square[i] >> shift) & 0xFF), b = static_cast<int>((settled[i] >> shift) & 0xFF);
            if (std::abs(a - b) > kMostDifference) {
                ++differing;
                break;
            }
        }
    }
    return differing * 100 < static_cast<int>(square.size());  // under 1 %
}

// A thread's context switches so far, as its status file counts them: `voluntary` (it went to
// sleep, and each sleep ends in a wake-up) or else nonvoluntary too (it was preempted); -1 when
// the thread is gone.
long switchesOf(const std::string& status, bool voluntaryOnly)
{
    std::FILE* file = std::fopen(status.c_str(), "r");
    if (!file)
        return -1;
    long voluntary = 0, nonvoluntary = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        std::sscanf(line, "voluntary_ctxt_switches: %ld", &voluntary);
        std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &nonvoluntary);
    }
    std::fclose(file);
    return voluntaryOnly ? voluntary : voluntary + nonvoluntary;
}

// Nanoseconds a thread has run so far, from its scheduler statistics: exact, where the CPU times
// of the stat file come in clock ticks, and one tick in five seconds is already 0.2 % of a core.
double runNanosecondsOf(const std::filesystem::path& task)
{
    std::FILE* file = std::fopen((task / "schedstat").c_str(), "r");
    if (!file)
        return 0;
    double nanoseconds = 0;
    if (std::fscanf(file, "%lf", &nanoseconds) != 1)
        nanoseconds = 0;
    std::fclose(file);
    return nanoseconds;
}

struct ThreadCounts {
    double runNanoseconds = 0;
    long wakeUps = 0;
};
// Counts so far of each of the process's threads, by thread id.
using ProcessCounts = std::map<std::string, ThreadCounts>;

ProcessCounts countsOfThreads(pid_t pid)
{
    ProcessCounts threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (const long switches = switchesOf(task.path() / "status", false); switches >= 0)
            threads[task.path().filename()] = {runNanosecondsOf(task.path()), switches};
    }
    return threads;
}

// The process's counts between two looks: a thread started meanwhile counts all of its own; one
// that ended meanwhile is no longer counted (the kernel keeps no per-thread figures of it).
ThreadCounts countsBetween(const ProcessCounts& before, const ProcessCounts& after)
{
    ThreadCounts total;
    for (const auto& [thread, counts] : after) {
        const auto earlier = before.find(thread);
        const ThreadCounts start = earlier == before.end() ? ThreadCounts{} : earlier->second;
        total.runNanoseconds += counts.runNanoseconds - start.runNanoseconds;
        total.wakeUps += counts.wakeUps - start.wakeUps;
    }
    return total;
}

// Times the main thread has gone to sleep so far.
long mainThreadSleepsOf(pid_t pid)
{
    return std::max(0L, switchesOf("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status", true));
}

struct Idle {
    double share = -1;              // of the whole process, per cent of a core
    double wakeUps = -1;            // of every thread of the process, a second
    double mainThreadWakeUps = -1;  // a second
};

// What the process uses over the next `seconds`.
Idle idleOf(pid_t pid, double seconds)
{
    const ProcessCounts threads = countsOfThreads(pid);
    const long sleeps = mainThreadSleepsOf(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const ThreadCounts used = countsBetween(threads, countsOfThreads(pid));
    return {100 * used.runNanoseconds / 1e9 / seconds, static_cast<double>(used.wakeUps) / seconds,
            static_cast<double>(mainThreadSleepsOf(pid) - sleeps) / seconds};
}

// Minimises the window as a window manager does: marked hidden, then unmapped.
void minimise(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hidden), 1);
    XUnmapWindow(display, window);
    XSync(display, False);
}

struct Start {
    double mapped = -1, firstFrame = -1, sketch = -1;
    Idle still, minimised;
    Square settled;
};

// Starts the program, watches its window until the sketch shows (or, without `settled`, until
// kSettledSeconds have passed, keeping what the middle shows then), measures it idle (still, then
// minimised) when asked, and ends it.
Start watchOneStart(Display* display, const std::string& program, const Square& settled, bool measureIdle = false)
{
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const Steady::time_point start = Steady::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    Start result;
    if (spawned != 0)
        return result;
    std::optional<Window> window;
    while (secondsSince(start) < kGiveUpSeconds) {
        if (!window)
            window = findWindow(display, DefaultRootWindow(display));
        const Square square = window ? middleSquare(display, *window) : Square{};
        if (!square.empty() && result.mapped < 0)
            result.mapped = secondsSince(start);
        if (anythingDrawn(square) && result.firstFrame < 0)
            result.firstFrame = secondsSince(start);
        if (settled.empty() && result.firstFrame >= 0 && secondsSince(start) >= kSettledSeconds) {
            result.settled = square;
            break;
        }
        if (!settled.empty() && looksLike(square, settled)) {
            result.sketch = secondsSince(start);
            if (measureIdle) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kStillSettleSeconds));
                result.still = idleOf(pid, kIdleSeconds);
                minimise(display, *window);
                std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSettleSeconds));
                result.minimised = idleOf(pid, kIdleSeconds);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

void printIdle(const char* label, const std::vector<Idle>& samples, const char* note)
{
    std::vector<double> share, wakeUps, mainThread;
    for (const Idle& idle : samples) {
        share.push_back(idle.share);
        wakeUps.push_back(idle.wakeUps);
        mainThread.push_back(idle.mainThreadWakeUps);
    }
    std::printf("%-22s %12.2f %16.1f %20.1f  %s\n", label, median(share), median(wakeUps), median(mainThread), note);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    if (argc == 3 && std::string(argv[1]) == "--runs")
        runs = std::max(1, std::atoi(argv[2]));
    if (const std::string& why = XServer::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "startup_bench: %s\n", why.c_str());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_bench: cannot open the display %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    namespace fs = std::filesystem;
    const std::string program = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "grafona").string();
    const fs::path scratch = scratchFolderOrExit("startup_bench");
    setenv("GRAFONA_DATA_DIR", (scratch / "data").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (scratch / "pictures").c_str(), 1);
    if (!fs::exists("/dev/snd"))
        setenv("ALSOFT_DRIVERS", "null", 0);
    std::optional<PrivateSessionBus> bus;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        bus.emplace();
        if (!bus->address().empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    }

    const Start first = watchOneStart(display, program, {});
    if (first.settled.empty() || !anythingDrawn(first.settled)) {
        std::fprintf(stderr, "startup_bench: the program showed nothing within %.0f s\n", kSettledSeconds);
        fs::remove_all(scratch);
        return 1;
    }
    std::vector<double> mapped, firstFrame, sketch;
    for (int run = 0; run < runs; ++run) {
        const Start timed = watchOneStart(display, program, first.settled);
        if (timed.sketch < 0) {
            std::fprintf(stderr, "startup_bench: run %d never showed the sketch\n", run + 1);
            continue;
        }
        mapped.push_back(timed.mapped);
        firstFrame.push_back(timed.firstFrame);
        sketch.push_back(timed.sketch);
    }
    std::vector<Idle> still, minimised;
    for (int run = 0; run < kIdleRuns; ++run) {
        const Start idle = watchOneStart(display, program, first.settled, true);
        if (idle.still.share >= 0 && idle.minimised.share >= 0) {
            still.push_back(idle.still);
            minimised.push_back(idle.minimised);
        }
    }
    XCloseDisplay(display);
    fs::remove_all(scratch);
    if (sketch.empty())
        return 1;
    std::printf("startup_bench: from exec, %zu runs in a window, medians\n", sketch.size());
    std::printf("%-22s %8s\n", "step", "s");
    std::printf("%-22s %8.3f\n", "window mapped", median(mapped));
    std::printf("%-22s %8.3f\n", "first frame", median(firstFrame));
    std::printf("%-22s %8.3f\n", "sketch on screen", median(sketch));
    if (!still.empty()) {
        std::printf("\nidle, the whole process (every thread), medians of %zu starts over %.0f s each\n", still.size(),
                    kIdleSeconds);
        std::printf("%-22s %12s %16s %20s\n", "", "% of a core", "wake-ups/s", "main thread's/s");
        printIdle("sketch shown, still", still, "(the engine's 60 frames/s)");
        printIdle("minimised", minimised, "(goals < 0.1 % and < 5 wake-ups/s)");
    }
    return 0;
}
