// The program itself in a window: a termination signal ends it through its ordinary path whether
// its window shows frames or is minimised, without waiting for an event from the window.

#include "../../platform/window/ServerWindows.h"
#include "../../platform/window/XServer.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

constexpr int kWidth = 320, kHeight = 480;  // the phone's window at magnification 1
// Far above the half second a signal takes: the fault it guards against never ends at all.
constexpr auto kEndLimit = std::chrono::seconds(30);

class SignalEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string& why = XServer::unavailableReason(); !why.empty())
            GTEST_SKIP() << why;
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("GRAFONA_SHARED_DIR", (data_.path() + "/shared").c_str());
        environment_.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        // The leak check at the end is not what is tested here.
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment_.set("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str());
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the program in a window and answers once the window is shown (false when the program
    // ended first).
    bool start()
    {
        char* argv[] = {const_cast<char*>(GRAFONA_PROGRAM), const_cast<char*>("--window"), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawn(&pid_, GRAFONA_PROGRAM, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned)
            return false;
        bool ended = false;
        const bool shown = until([&] {
            ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
            return ended || serverWindowMapped(kWidth, kHeight);
        });
        if (ended)
            pid_ = 0;
        return shown && !ended;
    }

    // Waits for `done` (polled), at most kEndLimit.
    static bool until(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Answers how the program ended after `signal`: its exit status, or -1 when it did not.
    int endWith(int signal)
    {
        ::kill(pid_, signal);
        int status = 0;
        const bool ended = until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended)
            return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    ScopedEnvironment environment_;
    TempFolder data_;
    pid_t pid_ = 0;
};

TEST_F(SignalEndTest, EachTerminationSignalEndsTheProgramThroughItsOrdinaryPath)
{
    struct Case {
        int signal;
        bool minimised;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(strsignal(c.signal));
        ASSERT_TRUE(start());
        if (c.minimised) {
            ASSERT_TRUE(minimiseServerWindow(kWidth, kHeight, Iconify::Both));
        }
        // Exit status 0: the run loop returned and the program ended as its window's close does
        // (killed by the signal it would be 128 + the signal; still waiting, -1).
        EXPECT_EQ(endWith(c.signal), 0);
    }
}

} // namespace
