/*
 * Starts a dbus-daemon with a session configuration written into the temporary folder and takes
 * its address from the first line it prints; the destructor stops and reaps it. When the pipe or
 * the spawn fails, the address stays empty.
 */
#include "PrivateSessionBus.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string configuration(const std::string& socketFolder)
{
    // Listens on a fresh socket inside the folder, authenticates clients by their process
    // credentials, and lets any client send, receive and own any name.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" + socketFolder + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// The first line the daemon prints, without its line end.
std::string readLine(int fd)
{
    std::string line;
    char c;
    // Reads one byte at a time so nothing after the newline is consumed; end of stream or an error
    // ends the line early.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    folder_.write("session.conf", configuration(folder_.path()));
    const std::string config = "--config-file=" + folder_.file("session.conf");
    int output[2];
    if (::pipe(output) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // It complains to standard error about limits it may not raise in a container.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes non-const pointers, hence the casts; --nofork keeps the daemon as the
    // spawned child, so its pid is the one to signal.
    char* const arguments[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(config.c_str()),
                               const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                               const_cast<char*>("--print-address"), nullptr};
    if (::posix_spawnp(&daemon_, arguments[0], &actions, nullptr, arguments, environ) != 0)
        daemon_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (daemon_ > 0)
        address_ = readLine(output[0]);
    ::close(output[0]);
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (daemon_ <= 0)
        return;
    ::kill(daemon_, SIGTERM);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
}
