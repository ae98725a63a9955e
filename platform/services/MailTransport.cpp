#include "MailTransport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sstream>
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

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// The child's exit status, or -1 when it did not exit normally.
int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

MailDelivery MailTransport::deliver(std::string_view message)
{
    const std::string sendmail = findSendmail();
    if (sendmail.empty())
        return {MailDelivery::Outcome::NoTransport, "no mail transfer agent (sendmail) is installed"};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return refused(std::string("no channel to the mail transfer agent: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    std::vector<std::string> argv{sendmail, "-t", "-oi"};
    std::vector<char*> arguments;
    for (std::string& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, sendmail.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return refused("the mail transfer agent could not be started: " + std::string(std::strerror(spawned)));
    }
    const bool written = sendAll(ends[0], withLFLineEnds(message));
    ::close(ends[0]);
    const int status = waitFor(child);
    if (!written || status != 0)
        return refused("the mail transfer agent did not take the message (exit status " + std::to_string(status) + ")");
    return {MailDelivery::Outcome::Delivered, {}};
}
