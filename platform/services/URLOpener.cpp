#include "URLOpener.h"

#include "DesktopApplications.h"

#include "Log.h"
#include "foundation/RunLoop.h"
#include "foundation/StringPieces.h"
#include "foundation/VisibleChanges.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Waits for a child that has ended (or will end at once), logs a failing end and tells `exited`.
void reap(pid_t child, const std::string& program, const URLOpener::ExitHandler& exited)
{
    int end = 0;
    pid_t reaped = 0;
    do
        reaped = ::waitpid(child, &end, 0);
    while (reaped < 0 && errno == EINTR);
    const bool succeeded = reaped == child && WIFEXITED(end) && WEXITSTATUS(end) == 0;
    if (!succeeded)
        lmLog("URLOpener: %s ended with status %d: nothing may have opened", lmLoggablePath(program).c_str(),
              reaped == child && WIFEXITED(end) ? WEXITSTATUS(end) : -1);
    if (exited) {
        VisibleChanges::note();
        exited(succeeded);
    }
}

// A child's process descriptor, closed with the run loop's last copy of the call that watches it:
// once the child was reaped, or when the loop ends first.
struct ProcessDescriptor {
    explicit ProcessDescriptor(int descriptor) : fd(descriptor) {}
    ~ProcessDescriptor() { ::close(fd); }
    ProcessDescriptor(const ProcessDescriptor&) = delete;
    ProcessDescriptor& operator=(const ProcessDescriptor&) = delete;
    const int fd;
};

// The program ends after the caller moved on, perhaps hours later (a viewer from "Open in"): the
// main run loop sleeps on the child's process descriptor and reaps it when it becomes readable,
// so a running program costs no wake-up.
void watchEnd(pid_t child, std::string program, URLOpener::ExitHandler exited)
{
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (watch < 0) {
        // Kernels before 5.3: a thread waits for the end, without reaping, and hands it to the main
        // run loop.
        std::thread([child, program = std::move(program), exited = std::move(exited)]() mutable {
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
            }
            // Moved, not copied: what `exited` holds (a view, say) must not be let go on this thread.
            RunLoop::main()->post([child, program = std::move(program), exited = std::move(exited)] {
                reap(child, program, exited);
            });
        }).detach();
        return;
    }
    // Only this loop runs the call, so it is alive while the call runs.
    RunLoop* loop = RunLoop::main().get();
    auto source = std::make_shared<uint64_t>(0);
    const auto descriptor = std::make_shared<const ProcessDescriptor>(watch);
    *source = loop->addSource(watch, nullptr, [loop, source, descriptor, child, program = std::move(program),
                                               exited = std::move(exited)] {
        loop->removeSource(*source);
        reap(child, program, exited);
    });
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) before the first ":"; "" when none.
std::string schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return asciiLowerCase(std::string_view(url).substr(0, colon));
}

// Schemes every desktop opens through xdg-open, and the store's link schemes, whose pages the
// browser shows.
bool isWebScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool isStoreScheme(const std::string& scheme)
{
    return scheme == "itms-apps" || scheme == "itms";
}

bool hasSpaceOrControl(const std::string& url)
{
    return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

void answer(const URLOpener::Completion& completion, bool opened)
{
    if (completion)
        RunLoop::main()->post([completion, opened] { completion(opened); });
}

} // namespace

URLOpener::URLOpener() : launcher_(&URLOpener::spawnDetached) {}

bool URLOpener::canOpenURL(const std::string& url) const
{
    if (hasSpaceOrControl(url))
        return false;
    const std::string scheme = schemeOf(url);
    return isWebScheme(scheme) || isStoreScheme(scheme) || DesktopApplications::hasHandlerForScheme(scheme);
}

std::string URLOpener::outsideForm(const std::string& url)
{
    const std::string scheme = schemeOf(url);
    return isStoreScheme(scheme) ? "https" + url.substr(scheme.size()) : url;
}

void URLOpener::openURL(const std::string& url, Completion completion)
{
    if (!canOpenURL(url)) {
        lmLog("URLOpener: refused to open a URL without an accepted scheme or with white space");
        return answer(completion, false);
    }
    const std::string outside = outsideForm(url);
    if (!windowed_) {
        opened_.push_back(outside);
        return answer(completion, true);
    }
    const bool started = launcher_({"xdg-open", outside}, [completion](bool succeeded) {
        if (!succeeded)
            lmLog("URLOpener: xdg-open failed: no program on this desktop took the URL");
        answer(completion, succeeded);
    });
    if (!started) {
        lmLog("URLOpener: xdg-open could not be started: this desktop has no program to open URLs with");
        return answer(completion, false);
    }
    opened_.push_back(outside);
}

bool URLOpener::spawnDetached(const std::vector<std::string>& argv, ExitHandler exited)
{
    if (argv.empty())
        return false;
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int status = ::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (status != 0) {
        lmLog("URLOpener: cannot start %s: %s", lmLoggablePath(argv[0]).c_str(), std::strerror(status));
        return false;
    }
    watchEnd(child, argv[0], std::move(exited));
    return true;
}
