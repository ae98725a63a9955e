// The program itself in a window: a termination signal ends it through its ordinary path whether
// its window shows frames or is minimised, without waiting for an event from the window; a second
// signal while it ends ends it outright.

#include "LaunchFixture.h"

#include "../../platform/window/ServerWindows.h"
#include "../../platform/window/XServer.h"

#include "launch/ApplicationRun.h"

#include "HangLimit.h"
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
// Waits for `done` (polled), at most the hang limit: far above the half second a signal takes, as
// the fault it guards against never ends at all.
bool until(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The program started in a window for one case. However the case ends, the program is killed and
// reaped and its window gone, so a program that a failed case left running cannot pass for the
// next case's.
class ProgramInWindow {
public:
    ProgramInWindow() = default;
    ProgramInWindow(const ProgramInWindow&) = delete;
    ProgramInWindow& operator=(const ProgramInWindow&) = delete;
    ~ProgramInWindow()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        until([] { return !serverWindowMapped(kWidth, kHeight); });
    }

    // Starts the program without waiting for its window.
    bool spawn()
    {
        char* argv[] = {const_cast<char*>(GRAFONA_PROGRAM), const_cast<char*>("--window"), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawn(&pid_, GRAFONA_PROGRAM, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned)
            pid_ = 0;
        return spawned;
    }

    // Starts the program and answers once its window is shown (false when it ended first).
    bool start()
    {
        if (!spawn())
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

    // Answers how the program ended after `signal`: its exit status, or -1 when it did not.
    int endWith(int signal)
    {
        ::kill(pid_, signal);
        int status = 0;
        if (!until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }))
            return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = 0;
};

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

    ScopedEnvironment environment_;
    TempFolder data_;
};

TEST_F(SignalEndTest, EachTerminationSignalEndsTheProgramThroughItsOrdinaryPath)
{
    struct Case {
        int signal;
        bool minimised;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(strsignal(c.signal));
        ProgramInWindow program;
        if (!program.start()) {
            ADD_FAILURE() << "the window did not show";
            continue;
        }
        if (c.minimised && !minimiseServerWindow(kWidth, kHeight, Iconify::Both)) {
            ADD_FAILURE() << "the window could not be minimised";
            continue;
        }
        // Exit status 0: the run loop returned and the program ended as its window's close does
        // (killed by the signal it would be 128 + the signal; still waiting, -1).
        EXPECT_EQ(program.endWith(c.signal), 0);
    }
}

// Minimised at any step of its start-up, on a display without a window manager, the program still
// ends through its ordinary path. Minimised as it is mapped, it sets the focus on a window that is
// no longer viewable: the server's refusal is logged, and must not end it.
TEST_F(SignalEndTest, MinimisedAtAnyStepOfItsStartTheProgramEndsThroughItsOrdinaryPath)
{
    struct Case {
        StartStep step;
        const char* what;
        int signal;
    };
    const Case cases[] = {
        {StartStep::Made, "made", SIGHUP},
        {StartStep::Mapping, "mapped, before it sets the focus", SIGHUP},
        {StartStep::Mapped, "seen mapped", SIGTERM},
        {StartStep::Focused, "focused, before its first picture", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWatch watch(kWidth, kHeight, c.step);
        if (!watch.ready()) {
            ADD_FAILURE() << "the display has a window manager: the program's own map cannot be watched";
            continue;
        }
        ProgramInWindow program;
        if (!program.spawn() || !watch.minimiseAtStep()) {
            ADD_FAILURE() << "the program's window never came to that step";
            continue;
        }
        EXPECT_EQ(program.endWith(c.signal), 0);
    }
}

// A scene that sends the program the first signal as it comes on screen, and notes, as the
// program's end takes it off, what a second signal would then meet.
class EndingProbe : public LMScene {
public:
    static LMRef<LMScene> make(struct sigaction& seenWhileEnding)
    {
        LMRef<EndingProbe> scene = lmInit(new EndingProbe, [](EndingProbe& s) { return s.init(); });
        scene->seen_ = &seenWhileEnding;
        return scene;
    }
    void onEnter() override
    {
        LMScene::onEnter();
        ::raise(SIGTERM);
    }
    void onExit() override
    {
        ::sigaction(SIGTERM, nullptr, seen_);
        LMScene::onExit();
    }

private:
    struct sigaction* seen_ = nullptr;
};

class SignalWhileEndingTest : public LaunchFixture {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        LaunchFixture::SetUp();
        // The program's own loop sleeps until its signal comes; a hand-driven clock would spin.
        RunLoop::main()->setClock(std::make_shared<SystemClock>());
    }
};

TEST_F(SignalWhileEndingTest, ASecondSignalWhileTheProgramEndsFindsTheHandlerItHadBefore)
{
    struct sigaction before {}, whileEnding {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    whileEnding.sa_handler = SIG_ERR;  // stays so unless the scene saw the end
    LaunchOptions options;
    options.display = DisplayMode::Window;
    options.sceneFactory = [&](SketchSceneHost&) { return EndingProbe::make(whileEnding); };
    // The first signal ends the run through its ordinary path...
    ASSERT_EQ(runApplication(options), 0);
    // ...and while it ends, a second one meets the handler of before the run (the default one
    // ends the program outright), not the run's, which would swallow it.
    EXPECT_EQ(whileEnding.sa_handler, before.sa_handler);
}

} // namespace
