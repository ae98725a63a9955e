#include "FileSystem.h"

#include "Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string userDataDirectory()
{
    if (std::string dir = environment("GRAFONA_DATA_DIR"); !dir.empty())
        return dir;
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty())
        return xdg + "/grafona";
    std::string home = environment("HOME");
    if (home.empty())
        home = ".";
    return home + "/.local/share/grafona";
}

bool makeDirectories(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return true;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && parent != path && !makeDirectories(parent.string()))
        return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        lmLog("FileSystem: cannot create folder %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!std::filesystem::is_directory(path, error)) {
        lmLog("FileSystem: cannot create folder %s: a file is in the way", path.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::filesystem::path target(path);
    std::string directory = target.parent_path().string();
    if (directory.empty())
        directory = ".";
    std::string temporary = (std::filesystem::path(directory) / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        lmLog("FileSystem: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = written && closed ? errno : savedErrno;
        ::unlink(temporary.c_str());
        lmLog("FileSystem: cannot write %s: %s", path.c_str(), std::strerror(reason));
        return false;
    }
    syncDirectory(directory);
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason)
{
    auto refuse = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refuse(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return refuse(std::strerror(error));
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    bytes = std::move(content);
    return true;
}
