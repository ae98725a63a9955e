// The headless run end to end: the program started as a user would start it, for the plain
// sketch (effect 0, no paper) and for effects reached by several presses of the next arrow with a
// paper chosen in the paper chooser. Runs take turns, so the machine's changing pace weighs on
// every case alike.
//
//   road_bench [--runs N]
//
// Per case: the median wall time from start to exit, its ratio to the plain sketch's, the median
// of the ratios within one round (the cases of a round ran side by side, so a busy spell of the
// machine weighs less on it), and the median processor time (user and system, all threads) with
// its ratio, which a machine shared with other work changes least.

#include "Median.h"
#include "TemporaryFolder.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<double> seconds = {};
    std::vector<double> processorSeconds = {};
};

struct Timing {
    double wall = -1;  // negative when the run failed
    double processor = 0;
};

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the program once.
Timing runOnce(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    if (argc == 3 && std::string(argv[1]) == "--runs")
        runs = std::max(1, std::atoi(argv[2]));
    namespace fs = std::filesystem;
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "grafona";
    // The sketches go to a folder of the bench's own, not the user's pictures.
    const fs::path scratch = scratchFolderOrExit("road_bench");
    fs::create_directories(scratch / "pictures");
    setenv("GRAFONA_DATA_DIR", (scratch / "data").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (scratch / "pictures").c_str(), 1);
    unsetenv("DISPLAY");

    std::vector<Case> cases{
        {"effect 0", {"--headless", "--effect", "0"}},
        {"effect 6, paper 5", {"--headless", "--effect", "6", "--paper", "5"}},
        {"effect 3, paper 7", {"--headless", "--effect", "3", "--paper", "7"}},
    };
    for (int run = 0; run < runs; ++run) {
        for (Case& c : cases) {
            const Timing timing = runOnce(program, c.arguments);
            if (timing.wall < 0) {
                std::fprintf(stderr, "road_bench: %s failed to run %s\n", c.name, program.c_str());
                fs::remove_all(scratch);
                return 1;
            }
            c.seconds.push_back(timing.wall);
            c.processorSeconds.push_back(timing.processor);
        }
    }
    fs::remove_all(scratch);

    std::printf("road_bench: the headless run from start to exit, %d runs, medians\n", runs);
    std::printf("%-20s %8s %7s %12s %8s %10s\n", "case", "s", "ratio", "round ratio", "cpu s", "cpu ratio");
    const Case& plain = cases.front();
    for (const Case& c : cases) {
        std::vector<double> ratios;
        for (size_t round = 0; round < c.seconds.size(); ++round)
            ratios.push_back(c.seconds[round] / plain.seconds[round]);
        std::printf("%-20s %8.3f %7.2f %12.2f %8.3f %10.2f\n", c.name, median(c.seconds),
                    median(c.seconds) / median(plain.seconds), median(ratios), median(c.processorSeconds),
                    median(c.processorSeconds) / median(plain.processorSeconds));
    }
    return 0;
}
