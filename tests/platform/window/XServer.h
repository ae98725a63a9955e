#pragma once
// Makes an X display available to windowed tests: the one in $DISPLAY, or a private Xvfb that
// this process starts (and that ends once the process has gone). Header-only: engine tests and
// benchmarks use it too.

#include "../../support/HangLimit.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class XServer {
public:
    // Empty when a display is available; otherwise why not (for GTEST_SKIP).
    static const std::string& unavailableReason()
    {
        static XServer server;
        return server.reason_;
    }

private:
    XServer()
    {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            return;
        reason_ = startXvfb();
    }


    // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
    std::string startXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "no pipe for Xvfb";
        const std::string fd = std::to_string(fds[1]);
        // -noreset: a server that resets when its last client goes refuses the next one meanwhile,
        // and tests start programs of their own one after another.
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Not the test's own output: a runner waits until every holder of it has let go.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            pid_ = 0;
            return "no X server: DISPLAY is not set and Xvfb could not be started";
        }
        std::string number;
        pollfd waitFor{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&waitFor, 1, static_cast<int>(std::chrono::milliseconds(kHangLimit).count())) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            kill(pid_, SIGTERM);
            return "no X server: Xvfb did not start within " + std::to_string(kHangLimit.count()) + " s";
        }
        endXvfbAfterThisProcess();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }

    // Xvfb is ended by a small watcher once this process has gone, not while it ends: window
    // connections still open in objects destroyed late at exit would otherwise find the server
    // gone and end the process with an X I/O error.
    void endXvfbAfterThisProcess() const
    {
        int lifeline[2];
        if (pipe2(lifeline, O_CLOEXEC) != 0)
            return;
        const pid_t watcher = fork();
        if (watcher == 0) {
            close(lifeline[1]);
            char byte = 0;
            ssize_t got = 0;
            do
                got = read(lifeline[0], &byte, 1);
            while (got > 0 || (got < 0 && errno == EINTR));
            kill(pid_, SIGTERM);
            _exit(0);
        }
        // The write end stays open for the process's whole life; its end is the watcher's signal.
        close(lifeline[0]);
    }

    pid_t pid_ = 0;
    std::string reason_;
};
