#include "FileSystem.h"

#include "Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save writes "." + the target's name + ".tmp-" + six characters chosen by mkostemp.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr size_t kTemporaryUniqueLength = 6;
// A live save keeps writing its temporary file and renames it within moments; one untouched
// this long was left by a save that never finished.
constexpr std::time_t kStaleTemporarySeconds = 10 * 60;

std::string temporaryTemplate(const std::filesystem::path& directory, const std::filesystem::path& target)
{
    const std::string name = "." + target.filename().string() + std::string(kTemporaryMarker);
    return (directory / (name + std::string(kTemporaryUniqueLength, 'X'))).string();
}

bool isTemporaryName(std::string_view name)
{
    const size_t tail = kTemporaryMarker.size() + kTemporaryUniqueLength;
    if (name.size() <= tail + 1 || name.front() != '.')
        return false;
    const std::string_view unique = name.substr(name.size() - kTemporaryUniqueLength);
    return name.substr(name.size() - tail, kTemporaryMarker.size()) == kTemporaryMarker
        && std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

void removeStaleTemporaries(const std::string& directory)
{
    const std::time_t staleBefore = std::time(nullptr) - kStaleTemporarySeconds;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (!isTemporaryName(it->path().filename().string()) || ::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_mtime < staleBefore && ::unlink(path.c_str()) == 0)
            lmLog("FileSystem: removed %s, left by an unfinished save", path.c_str());
    }
}

// Gives the new file the permission bits of the file it replaces, if there is one.
bool keepMode(int fd, const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    return ::fchmod(fd, info.st_mode & 07777) == 0;
}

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

// `name` under the user's data home, unless the variable `own` names a folder.
std::string dataHomeFolder(const char* own, const char* name)
{
    if (std::string dir = environment(own); !dir.empty())
        return dir;
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty())
        return xdg + "/" + name;
    return homeDirectory() + "/.local/share/" + name;
}

} // namespace

std::string userDataDirectory()
{
    return dataHomeFolder("GRAFONA_DATA_DIR", "grafona");
}

std::string sharedDataDirectory()
{
    return dataHomeFolder("GRAFONA_SHARED_DIR", "ostrevan");
}

std::string userDocumentsDirectory()
{
    return userDataDirectory() + "/Documents";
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
    removeStaleTemporaries(directory);
    std::string temporary = temporaryTemplate(directory, target);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        lmLog("FileSystem: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Any non-zero reason marks the save as failed; a short write may leave errno at 0.
    int error = 0;
    if (!keepMode(fd, path) || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        lmLog("FileSystem: cannot write %s: %s", path.c_str(), std::strerror(error));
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
