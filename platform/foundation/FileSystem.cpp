#include "FileSystem.h"

#include "Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A save writes "." + the target's name + ".tmp-" + six random letters and digits.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr size_t kTemporaryUniqueLength = 6;
constexpr int kMaxTemporaryAttempts = 100;
// A folder may hold any number of leftovers; the log names the first few and counts the rest.
constexpr size_t kMaxLoggedRemovals = 5;
// The user-dirs file holds a few lines; a larger file is none, and is not read on every call.
constexpr size_t kMaxUserDirsBytes = size_t(1) << 20;
// A user database entry takes a few hundred bytes; the buffer grows as the database asks.
constexpr size_t kUserEntryBytes = 4096;
constexpr size_t kMaxUserEntryBytes = size_t(1) << 20;

std::string largerThan(size_t maxBytes)
{
    return "larger than " + std::to_string(maxBytes) + " bytes";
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

std::string uniqueSuffix()
{
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::string suffix(kTemporaryUniqueLength, ' ');
    for (char& c : suffix)
        c = kAlphabet[pick(generator)];
    return suffix;
}

// Whether `path` still names the file open as `fd`.
bool stillNamedBy(int fd, const std::string& path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool lock(int fd, int operation)
{
    int result;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {}
    return result == 0;
}

// Gives the new file the permission bits of the file it replaces, if there is one.
bool keepMode(int fd, const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    return ::fchmod(fd, info.st_mode & 07777) == 0;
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

// The temporary file of one save, beside its target. It holds an exclusive lock for as long as it
// is open, which tells clean-ups in other processes that its save is alive; closing it (or the
// death of the process) releases the lock. Removed unless published.
class TemporaryFile {
public:
    TemporaryFile(const std::string& directory, const std::string& targetName, NewFileMode mode)
    {
        const mode_t permissions = mode == NewFileMode::OwnerOnly ? 0600 : 0666;  // the umask applies
        for (int attempt = 0; attempt < kMaxTemporaryAttempts && fd_ < 0; ++attempt) {
            path_ = directory + "/." + targetName + std::string(kTemporaryMarker) + uniqueSuffix();
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
            if (fd_ < 0 && errno != EEXIST) {
                error_ = errno;
                return;
            }
            if (fd_ >= 0 && !lock(fd_, LOCK_EX)) {
                error_ = errno;
                ::unlink(path_.c_str());
                ::close(std::exchange(fd_, -1));
                return;
            }
            // A clean-up elsewhere may have taken the file between its creation and the lock.
            if (fd_ >= 0 && !stillNamedBy(fd_, path_))
                ::close(std::exchange(fd_, -1));
        }
        if (fd_ < 0)
            error_ = EEXIST;
    }
    ~TemporaryFile()
    {
        if (fd_ < 0)
            return;
        if (!published_)
            ::unlink(path_.c_str());
        ::close(fd_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The reason the file could not be made or filled, 0 when all went well.
    int error() const { return error_; }
    const std::string& path() const { return path_; }

    // Fills the file and flushes it to disk; with `modeOf`, takes that file's permission bits.
    bool fill(std::string_view bytes, const std::string* modeOf)
    {
        errno = 0;
        if (error_ == 0 && ((modeOf && !keepMode(fd_, *modeOf)) || !writeAll(fd_, bytes) || ::fsync(fd_) != 0))
            error_ = errno != 0 ? errno : EIO;  // a short write may leave errno at 0
        return error_ == 0;
    }
    void published() { published_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool published_ = false;
};

bool failWrite(const std::string& path, int error)
{
    lmLog("FileSystem: cannot write %s: %s", lmLoggablePath(path).c_str(), std::strerror(error));
    return false;
}

// Reads from `fd` until its end or until `content` holds `limit` bytes; false, with the reason,
// on a read error.
bool readUpTo(int fd, size_t limit, std::string& content, std::string* reason)
{
    char buffer[16384];
    while (content.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (reason)
                *reason = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

std::string folderOf(const std::filesystem::path& path)
{
    const std::string folder = path.parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The home folder the user database gives the user running the program, or "".
std::string userDatabaseHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : kUserEntryBytes);
    passwd entry {};
    passwd* found = nullptr;
    int error;
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < kMaxUserEntryBytes)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

// Without any home folder, the folders under it lie in the current one; said once, with where.
std::string currentFolderAsHome()
{
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    const std::string folder = error ? std::string(".") : current.string();
    if (!told.test_and_set())
        lmLog("FileSystem: no home folder (HOME is unset and the user database names none): the user's data "
              "and settings go under %s", lmLoggablePath(folder).c_str());
    return folder;
}

// The value of one `NAME="$HOME/path"` or `NAME="/path"` line of the user-dirs file, or "".
std::string userDirsEntry(const std::string& name)
{
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty())
        config = homeDirectory() + "/.config";
    std::string text;
    if (!readWholeFile(config + "/user-dirs.dirs", text, nullptr, kMaxUserDirsBytes))
        return {};
    std::istringstream in(text);
    const std::string prefix = name + "=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.find('\0') != std::string::npos)
            return {};  // would name another folder than the one written
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            return homeDirectory() + value.substr(5);
        return value.rfind('/', 0) == 0 ? value : std::string();
    }
    return {};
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

std::string homeDirectory()
{
    if (std::string home = environment("HOME"); !home.empty())
        return home;
    if (std::string home = userDatabaseHome(); !home.empty())
        return home;
    return currentFolderAsHome();
}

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
        lmLog("FileSystem: cannot create folder %s: %s", lmLoggablePath(path).c_str(), std::strerror(errno));
        return false;
    }
    if (!std::filesystem::is_directory(path, error)) {
        lmLog("FileSystem: cannot create folder %s: a file is in the way", lmLoggablePath(path).c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, NewFileMode mode)
{
    const std::filesystem::path target(path);
    const std::string directory = folderOf(target);
    removeUnfinishedSaves(directory);
    TemporaryFile temporary(directory, target.filename().string(), mode);
    if (!temporary.fill(bytes, &path))
        return failWrite(path, temporary.error());
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        return failWrite(path, errno);
    temporary.published();
    syncDirectory(directory);
    return true;
}

bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

std::string writeNewFileAtomically(const std::string& folder, const std::function<std::string(int attempt)>& nameForAttempt,
                                   int attempts, std::string_view bytes, NewFileMode mode)
{
    const std::string first = folder + "/" + nameForAttempt(0);
    removeUnfinishedSaves(folder);
    TemporaryFile temporary(folder, nameForAttempt(0), mode);
    if (!temporary.fill(bytes, nullptr)) {
        failWrite(first, temporary.error());
        return {};
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string path = folder + "/" + nameForAttempt(attempt);
        if (renameWithoutReplacing(temporary.path(), path)) {
            temporary.published();
            syncDirectory(folder);
            return path;
        }
        if (errno != EEXIST) {
            failWrite(path, errno);
            return {};
        }
    }
    lmLog("FileSystem: cannot write %s: every one of %d names is taken", lmLoggablePath(first).c_str(), attempts);
    return {};
}

void removeUnfinishedSaves(const std::string& folder)
{
    LMLogLimit removals(kMaxLoggedRemovals);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (!isTemporaryName(it->path().filename().string()) || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock is free only when no save holds the file open.
        const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamedBy(fd, path) && ::unlink(path.c_str()) == 0;
        ::close(fd);
        if (removed && removals.admit())
            lmLog("FileSystem: removed %s, left by an unfinished save", lmLoggablePath(path).c_str());
    }
    if (removals.exceeded())
        lmLog("FileSystem: removed %zu files in all from %s, left by unfinished saves", removals.count(),
              lmLoggablePath(folder).c_str());
}

int openFileForReading(const std::string& path, std::string* reason, size_t maxBytes)
{
    auto refuse = [&](std::string why, int error) {
        if (reason)
            *reason = std::move(why);
        errno = error;
        return -1;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(std::strerror(error), error);
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return refuse("not a regular file", 0);
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return refuse(largerThan(maxBytes), 0);
    }
    return fd;
}

std::FILE* openFileStreamForReading(const std::string& path, std::string* reason, size_t maxBytes)
{
    const int fd = openFileForReading(path, reason, maxBytes);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        const int error = errno;
        if (reason)
            *reason = std::strerror(error);
        ::close(fd);
        errno = error;
    }
    return stream;
}

bool readFileStart(const std::string& path, size_t count, std::string& bytes, std::string* reason)
{
    const int fd = openFileForReading(path, reason);
    if (fd < 0)
        return false;
    std::string content;
    const bool read = readUpTo(fd, count, content, reason);
    ::close(fd);
    if (read)
        bytes = std::move(content);
    return read;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason, size_t maxBytes)
{
    auto refuse = [&](int fd, std::string why) {
        if (reason)
            *reason = std::move(why);
        ::close(fd);
        return false;
    };
    const int fd = openFileForReading(path, reason, maxBytes);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refuse(fd, std::strerror(errno));
    // The opener has refused a file stated larger than maxBytes.
    const auto stated = static_cast<uint64_t>(info.st_size);
    std::string content;
    // Grown a piece at a time, a large file would be copied over and over.
    content.reserve(static_cast<size_t>(stated) + 1);
    std::string why;
    // One byte past the stated size tells a whole file from one that yields more than it states: a
    // pseudo-file of the system (stated as empty, yielding without end) or one still being written.
    if (!readUpTo(fd, static_cast<size_t>(stated) + 1, content, &why))
        return refuse(fd, why);
    if (content.size() > stated)
        return refuse(fd, "yields more than the " + std::to_string(stated) + " bytes it states");
    ::close(fd);
    bytes = std::move(content);
    return true;
}

FolderEntry::FolderEntry(int folder, const char* name, unsigned char listedType) : folder_(folder), name_(name)
{
    switch (listedType) {
    case DT_DIR: kind_ = Kind::Directory; break;
    case DT_REG: kind_ = Kind::RegularFile; break;
    case DT_LNK:
    case DT_UNKNOWN: break;  // a link's target, or a file system that does not say: looked at when asked
    default: kind_ = Kind::Other; break;
    }
}

FolderEntry::Kind FolderEntry::kind() const
{
    if (kind_ != Kind::NotRead)
        return kind_;
    struct stat info {};
    // The view is the listing's own name, which ends with a zero byte.
    if (::fstatat(folder_, name_.data(), &info, 0) != 0)
        kind_ = Kind::Unreadable;
    else
        kind_ = S_ISDIR(info.st_mode) ? Kind::Directory : S_ISREG(info.st_mode) ? Kind::RegularFile : Kind::Other;
    return kind_;
}

void forEachFolderEntry(const std::string& folder, const std::function<void(const FolderEntry&)>& visit,
                        std::string* problem)
{
    struct CloseListing {
        void operator()(DIR* listing) const { ::closedir(listing); }
    };
    const std::unique_ptr<DIR, CloseListing> listing(::opendir(folder.c_str()));
    if (problem)
        *problem = listing || errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    if (!listing)
        return;
    const int descriptor = ::dirfd(listing.get());
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(listing.get());
        if (!entry)
            return;  // the end, or an error that ends the listing here
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        visit(FolderEntry(descriptor, entry->d_name, entry->d_type));
    }
}
