#pragma once
// Makes an X display available to windowed tests: the one in $DISPLAY, or a private Xvfb that
// this process starts (and stops at exit). Header-only: engine tests use it too.

#include <cerrno>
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

    ~XServer()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
    std::string startXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "no pipe for Xvfb";
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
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
        while (poll(&waitFor, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return "no X server: Xvfb did not start within 10 s";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }

    pid_t pid_ = 0;
    std::string reason_;
};
