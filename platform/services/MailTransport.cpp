#include "MailTransport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string>& systemFolders()
{
    static std::vector<std::string> folders{"/usr/sbin", "/usr/lib"};
    return folders;
}

std::string withLFLineEnds(std::string_view message)
{
    std::string text;
    text.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i)
        if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n'))
            text += message[i];
    return text;
}

using SteadyClock = std::chrono::steady_clock;

// How long a wait for the agent sleeps before it looks at the deadline again.
constexpr auto kPollSlice = std::chrono::milliseconds(10);

int millisecondsUntil(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(kPollSlice)).count());
}

// Whether `child` has ended, without reaping it.
bool hasEnded(pid_t child)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// Writes all of `bytes` to the non-blocking `fd`; false when the agent ended or the deadline
// came first (an agent that stopped reading).
bool sendAll(int fd, std::string_view bytes, pid_t agent, const MailDeadline& deadline)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (hasEnded(agent) || SteadyClock::now() >= deadline.load(std::memory_order_acquire))
            return false;
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, millisecondsUntil(deadline.load(std::memory_order_acquire)));
    }
    return true;
}

// Whether bytes wait unread on the agent's end of the channel.
bool hasUnreadBytes(int agentEnd)
{
    int unread = 0;
    return ::ioctl(agentEnd, FIONREAD, &unread) == 0 && unread > 0;
}

// How the wait for the agent ended.
struct AgentEnd {
    bool running = false;  // the deadline came first
    int status = 0;  // its wait status once it ended
    int waitError = 0;  // errno when its end could not be learned
};

AgentEnd waitFor(pid_t child, const MailDeadline& deadline)
{
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return {false, status, 0};
        if (ended < 0 && errno != EINTR)
            return {false, 0, errno};
        if (SteadyClock::now() >= deadline.load(std::memory_order_acquire))
            return {true, 0, 0};
        std::this_thread::sleep_for(kPollSlice);
    }
}

// "SIGTERM (Terminated)"; the number for a signal the C library has no name for.
std::string signalName(int signal)
{
    const char* abbreviation = ::sigabbrev_np(signal);
    const char* description = ::sigdescr_np(signal);
    if (!abbreviation || !description)
        return std::to_string(signal);
    return std::string("SIG") + abbreviation + " (" + description + ")";
}

// Why an agent that ended did not take the message; "" when it did.
std::string failureOf(const AgentEnd& end, bool readWholeMessage)
{
    if (end.waitError != 0)
        return std::string("the mail transfer agent's end could not be learned: ") + std::strerror(end.waitError);
    if (WIFSIGNALED(end.status))
        return "the mail transfer agent was ended by signal " + signalName(WTERMSIG(end.status));
    if (WEXITSTATUS(end.status) != 0)
        return "the mail transfer agent did not take the message (exit status " + std::to_string(WEXITSTATUS(end.status)) + ")";
    if (!readWholeMessage)
        return "the mail transfer agent did not read the whole message";
    return {};
}

// Ends the agent and whatever it started (it leads its own process group) and reaps it.
void killAgent(pid_t child)
{
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

MailDelivery refused(const std::string& reason)
{
    return {MailDelivery::Outcome::Refused, reason};
}

} // namespace

void MailTransport::setSystemFolders(std::vector<std::string> folders)
{
    systemFolders() = std::move(folders);
}

std::string MailTransport::findSendmail()
{
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::stringstream stream(path ? path : "");
    for (std::string folder; std::getline(stream, folder, ':');)
        if (!folder.empty() && folder.front() == '/')  // relative entries would depend on the working folder
            folders.push_back(folder);
    folders.insert(folders.end(), systemFolders().begin(), systemFolders().end());
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/sendmail";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

MailDelivery MailTransport::deliver(const std::string& sendmail, std::string_view message, const MailDeadline& deadline)
{
    if (sendmail.empty())
        return {MailDelivery::Outcome::NoTransport, "no mail transfer agent (sendmail) is installed"};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return refused(std::string("no channel to the mail transfer agent: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    // A group of its own, so that a stop at the deadline also ends what the agent started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> argv{sendmail, "-t", "-oi"};
    std::vector<char*> arguments;
    for (std::string& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, sendmail.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return refused("the mail transfer agent could not be started: " + std::string(std::strerror(spawned)));
    }
    // The agent's end stays open here too, so that what it left unread can be seen when it ends.
    bool readWholeMessage = sendAll(ends[0], withLFLineEnds(message), child, deadline);
    ::close(ends[0]);
    const AgentEnd end = waitFor(child, deadline);
    readWholeMessage = readWholeMessage && !hasUnreadBytes(ends[1]);
    ::close(ends[1]);
    if (end.running) {
        killAgent(child);
        return refused("the mail transfer agent did not finish in time and was stopped");
    }
    if (const std::string failure = failureOf(end, readWholeMessage); !failure.empty())
        return refused(failure);
    return {MailDelivery::Outcome::Delivered, {}};
}
