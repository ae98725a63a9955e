#include "PhotoLibrary.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/RunLoop.h"
#include "foundation/StringPieces.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr const char* kPrefix = "IMG_";
constexpr const char* kExtension = ".png";
constexpr int kMaxNameAttempts = 1000;  // names taken by savers racing this one

constinit LMSingleton<PhotoLibrary> gShared;

bool isHidden(std::string_view name)
{
    return name.front() == '.';
}

bool hasImageExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot);
    // Longer than any of them: no need to compare, nor to make a lower-case copy.
    if (extension.size() > 5)
        return false;
    const std::string lower = asciiLowerCase(extension);
    return lower == ".png" || lower == ".jpg" || lower == ".jpeg";
}

// The number of an "IMG_<digits>.png" name of any length, the largest long for one beyond it;
// 0 for another name.
long savedNumber(std::string_view name)
{
    const size_t prefix = std::strlen(kPrefix), extension = std::strlen(kExtension);
    if (name.size() <= prefix + extension || name.rfind(kPrefix, 0) != 0 ||
        name.compare(name.size() - extension, extension, kExtension) != 0)
        return 0;
    const std::string_view digits = name.substr(prefix, name.size() - prefix - extension);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    long number = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec == std::errc::result_out_of_range)
        return std::numeric_limits<long>::max();
    return number;
}

PlatformError libraryError(int64_t code, const std::string& description)
{
    lmLog("PhotoLibrary: %s", lmLoggablePath(description).c_str());  // may name the folder
    return {"PhotoLibrary", code, description};
}

// The numbers of the saved pictures' names in the folder.
std::vector<long> savedNumbers(const std::string& folder)
{
    std::vector<long> numbers;
    forEachFolderEntry(folder, [&](const FolderEntry& entry) {
        if (const long number = savedNumber(entry.name()); number > 0)
            numbers.push_back(number);
    });
    return numbers;
}

// The numbers a save tries in turn, savers racing it taking some first: those after the highest
// in use or, where a long has no room for them, the lowest free ones.
std::vector<long> numbersToTry(const std::string& folder)
{
    std::vector<long> taken = savedNumbers(folder);
    const long highest = taken.empty() ? 0 : *std::max_element(taken.begin(), taken.end());
    const bool roomAfterHighest = highest <= std::numeric_limits<long>::max() - kMaxNameAttempts;
    if (roomAfterHighest)
        taken.clear();  // none of them lies after the highest
    else
        std::sort(taken.begin(), taken.end());
    std::vector<long> numbers;
    numbers.reserve(kMaxNameAttempts);
    // Ends within `taken.size() + kMaxNameAttempts` numbers, never past the largest long.
    for (long number = roomAfterHighest ? highest : 0; numbers.size() < size_t(kMaxNameAttempts);) {
        ++number;
        if (!std::binary_search(taken.begin(), taken.end(), number))
            numbers.push_back(number);
    }
    return numbers;
}

std::string savedName(long number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%04ld%s", kPrefix, number, kExtension);
    return name;
}

} // namespace

PhotoLibrary& PhotoLibrary::shared()
{
    return *gShared.instance([] { return LMRef<PhotoLibrary>::adopt(new PhotoLibrary); });
}

PhotoLibrary::PhotoLibrary()
{
    gShared.refuseSecond();
    removeUnfinishedSaves(userPicturesDirectory());
}

std::string PhotoLibrary::folder() const
{
    LMLockGuard lock(mutex_);
    return folder_.empty() ? userPicturesDirectory() : folder_;
}

void PhotoLibrary::setFolder(std::string folder)
{
    removeUnfinishedSaves(folder.empty() ? userPicturesDirectory() : folder);
    LMLockGuard lock(mutex_);
    folder_ = std::move(folder);
}

PhotoFolderContents photoFolderContents(const std::string& folder, std::string* problem)
{
    PhotoFolderContents contents{FolderNames(folder), FolderNames(folder)};
    forEachFolderEntry(
        folder,
        [&](const FolderEntry& entry) {
            const std::string_view name = entry.name();
            if (isHidden(name))
                return;
            if (hasImageExtension(name) && entry.isRegularFile())
                contents.pictures.add(name);
            else if (entry.isDirectory())
                contents.albums.add(name);
        },
        problem);
    contents.pictures.sort();
    contents.albums.sort();
    return contents;
}

std::vector<std::string> pictureFilesIn(const std::string& folder)
{
    return photoFolderContents(folder).pictures.paths();
}

std::vector<std::string> albumsIn(const std::string& folder)
{
    return photoFolderContents(folder).albums.paths();
}

std::vector<std::string> PhotoLibrary::imagePaths() const
{
    return pictureFilesIn(folder());
}

std::string PhotoLibrary::saveImage(const Image* image, std::optional<PlatformError>& error)
{
    error.reset();
    if (!image) {
        error = libraryError(kNoImage, "there is no picture to save");
        return {};
    }
    const std::string target = folder();
    if (!makeDirectories(target)) {
        error = libraryError(kFolderUnavailable, "the photo library folder " + target + " cannot be created");
        return {};
    }
    const std::vector<uint8_t> png = image->pngRepresentation(Image::PngAlpha::DropWhenOpaque);
    if (png.empty()) {
        error = libraryError(kEncodingFailed, "the picture could not be encoded as PNG");
        return {};
    }
    // The name is taken only by the finished file, so a save cut short never leaves one behind;
    // savers racing this one take numbers first, and this one moves on to the next.
    const std::vector<long> numbers = numbersToTry(target);
    const std::string path = writeNewFileAtomically(
        target, [&numbers](int attempt) { return savedName(numbers[size_t(attempt)]); }, kMaxNameAttempts,
        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), NewFileMode::UserUmask);
    if (path.empty()) {
        error = libraryError(kWriteFailed, "the picture could not be written into " + target);
        return {};
    }
    return path;
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(LMRef<Image> image, Completion completion)
{
    std::optional<PlatformError> error;
    std::string path = saveImage(image.get(), error);
    RunLoop::main()->post([path = std::move(path), error = std::move(error), completion = std::move(completion)] {
        if (completion)
            completion(path, error);
    });
}
