/*
 * Reads whole files into malloc'd buffers and rewrites resource paths for content scale 2,
 * splitting paths on the last slash and dot by hand. lmLoadFileIntoMemory takes the length from
 * fstat, holds it to the cap, then reads until that many bytes arrive; each failure goes through
 * failLoad, which frees, closes and records the reason. fullPathFromRelativePath resolves through
 * the main bundle, then lets getDoubleResolutionImage swap in a "-hd" name only when that file
 * exists. The "-hd" functions read the global lmContentScaleFactor, so their answers follow its
 * current value.
 */
#include "files/LMFileUtils.h"

#include "files/lmContentScale.h"
#include "foundation/Bundle.h"
#include "Log.h"
#include "foundation/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kHDSuffix = "-hd";

// Path pieces split the way the platform's path strings do it: the last component is what
// follows the last slash, its extension what follows its last dot.
std::string lastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string deletingLastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    // "/a" has its slash at 0; its parent is the root, not the empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string appendingPathComponent(const std::string& directory, const std::string& component)
{
    if (directory.empty())
        return component;
    return directory.back() == '/' ? directory + component : directory + "/" + component;
}

// Position of the dot that starts the extension, or npos. A leading dot names a hidden file,
// not an extension.
size_t extensionDot(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // dot <= start rejects a dot in an earlier directory ("dir.x/file") and a leading dot
    // (".profile").
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start)
        return std::string::npos;
    return dot;
}

std::string pathExtension(const std::string& path)
{
    size_t dot = extensionDot(path);
    return dot == std::string::npos ? "" : path.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& path)
{
    size_t dot = extensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

bool containsHD(const std::string& component)
{
    return component.find(kHDSuffix) != std::string::npos;
}

int64_t failLoad(int fd, unsigned char** out, std::string* reason, std::string why)
{
    std::free(*out);
    *out = nullptr;
    ::close(fd);
    if (reason)
        *reason = std::move(why);
    return -1;
}

} // namespace

int64_t lmLoadFileIntoMemory(const char* path, unsigned char** out, size_t maxLength, std::string* reason)
{
    LMAssert(out, "lmLoadFileIntoMemory: invalid 'out' parameter");
    *out = nullptr;
    const int fd = openFileForReading(path, reason);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failLoad(fd, out, reason, std::strerror(errno));
    // The length is fixed here: bytes appended later are not read, and a file that shrinks fails
    // below.
    const auto length = static_cast<size_t>(info.st_size);
    if (length > maxLength)
        return failLoad(fd, out, reason, "larger than " + std::to_string(maxLength) + " bytes");
    *out = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!*out)
        return failLoad(fd, out, reason, "not enough memory");
    for (size_t done = 0; done < length;) {
        const ssize_t count = ::read(fd, *out + done, length - done);
        // A read interrupted by a signal is retried, not counted as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        // Zero before the expected length means the end of the file came early.
        if (count <= 0)
            return failLoad(fd, out, reason, count < 0 ? std::strerror(errno) : "the file shrank while read");
        done += static_cast<size_t>(count);
    }
    ::close(fd);
    return static_cast<int64_t>(length);
}

std::string lmRemoveHDSuffixFromFile(const std::string& path)
{
    std::string name = lastPathComponent(path);
    if (lmContentScaleFactor != 2 || !containsHD(name))
        return path;
    // Searching again from the erase point removes every occurrence: "a-hd-hd.png" becomes
    // "a.png".
    for (size_t at = name.find(kHDSuffix); at != std::string::npos; at = name.find(kHDSuffix, at))
        name.erase(at, std::char_traits<char>::length(kHDSuffix));
    return appendingPathComponent(deletingLastPathComponent(path), name);
}

std::string LMFileUtils::getDoubleResolutionImage(const std::string& path)
{
    if (lmContentScaleFactor != 2)
        return path;
    std::string base = deletingPathExtension(path);
    // A name that already carries "-hd" is kept, so the suffix is not doubled.
    if (containsHD(lastPathComponent(base)))
        return path;
    std::string extension = pathExtension(path);
    // Compressed files keep their inner extension: "a.pvr.gz" -> "a-hd.pvr.gz".
    if ((extension == "lmz" || extension == "gz") && !pathExtension(base).empty()) {
        extension = pathExtension(base) + "." + extension;
        base = deletingPathExtension(base);
    }
    std::string candidate = base + kHDSuffix + (extension.empty() ? "" : "." + extension);
    std::error_code error;
    // With the error_code form, a path that cannot be checked counts as absent instead of
    // throwing.
    return std::filesystem::exists(candidate, error) ? candidate : path;
}

std::string LMFileUtils::fullPathFromRelativePath(const std::string& relativePath)
{
    LMAssert(!relativePath.empty(), "LMFileUtils: Invalid path");
    if (relativePath.front() == '/')
        return getDoubleResolutionImage(relativePath);
    std::string directory = deletingLastPathComponent(relativePath);
    lmLog("imageDirectory! %s", lmLoggablePath(directory).c_str());
    const Bundle& bundle = Bundle::mainBundle();
    // Without a directory, the bundle's image lookup is used; otherwise the last component is
    // looked up in that subdirectory, and an empty answer falls back to the relative path.
    std::string found = directory.empty() ? bundle.pathForImage(relativePath, "")
                                          : bundle.pathForResource(lastPathComponent(relativePath), "", directory);
    return getDoubleResolutionImage(found.empty() ? relativePath : found);
}
