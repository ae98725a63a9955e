#include "FileSystem.h"

#include "Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    return home.empty() ? std::string(".") : home;
}

// The value of one `NAME="$HOME/path"` or `NAME="/path"` line of the user-dirs file, or "".
std::string userDirsEntry(const std::string& name)
{
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty())
        config = homeDirectory() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string prefix = name + "=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            return homeDirectory() + value.substr(5);
        return value.rfind('/', 0) == 0 ? value : std::string();
    }
    return {};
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
    return homeDirectory() + "/.local/share/grafona";
}

std::string userPicturesDirectory()
{
    if (std::string dir = environment("GRAFONA_PICTURES_DIR"); !dir.empty())
        return dir;
    if (std::string xdg = environment("XDG_PICTURES_DIR"); !xdg.empty())
        return xdg;
    if (std::string configured = userDirsEntry("XDG_PICTURES_DIR"); !configured.empty())
        return configured;
    return homeDirectory() + "/Pictures";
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

bool readWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    std::string content;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[16384];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (ok)
        bytes = std::move(content);
    return ok;
}
