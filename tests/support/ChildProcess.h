#pragma once
// Runs a piece of a test in a forked child, for what may hang or must die at a chosen moment.

#include <chrono>
#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs `body` in a child process and answers its exit code, or nothing when it did not finish
// within `limit` (it is then killed). The child ends with _exit, so it flushes and destroys nothing
// of the parent's.
inline std::optional<int> exitCodeWithin(std::chrono::milliseconds limit, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
        ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Starts `body` in a child process and kills it with SIGKILL after `delay`, wherever it is then.
// Answers whether the child was still running when the signal came.
inline bool killDuring(std::chrono::microseconds delay, const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        body();
        ::_exit(0);
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs `body` in a child process as a user without privileges and answers its exit code, or
// nothing when the child died. Run as root, for whom every folder is writable, the child first
// becomes the user "nobody" (65534), and fails (exit code 125) if it cannot.
inline std::optional<int> exitCodeAsUnprivilegedUser(const std::function<int()>& body)
{
    constexpr unsigned kNobody = 65534;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
                || ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Runs `body` like exitCodeWithin, in the folder `current`, as a user the user database does not
// know, so that the child has no home folder but what HOME names. Only root may become one: a
// child that cannot ends with exit code 125.
inline std::optional<int> exitCodeAsUnknownUserWithin(std::chrono::milliseconds limit, const std::string& current,
                                                      const std::function<int()>& body)
{
    uid_t unknown = 0x7ffe0000;
    while (::getpwuid(unknown))
        ++unknown;
    return exitCodeWithin(limit, [&] {
        if (::chdir(current.c_str()) != 0 || ::setresuid(unknown, unknown, unknown) != 0)
            return 125;
        return body();
    });
}
