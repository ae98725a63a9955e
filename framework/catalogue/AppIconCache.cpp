/*
 * Maps icon names to images for the catalogue. iconNamed first refuses any name isSafeIconFileName
 * rejects, then answers a file already in the icon folder, and otherwise records the name in
 * downloadRequests_ and starts a background download. The download's result comes back on the main
 * run loop to appIconDownloaded, which writes the PNG to the path fixed at the start and posts the
 * notification. Names are only ever added to downloadRequests_, so a failed download is not tried
 * again in the same process.
 */
#include "catalogue/AppIconCache.h"

#include "FrameworkNotifications.h"
#include "catalogue/ImageDownload.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/NotificationCenter.h"
#include "net/PercentEncoding.h"

#include <algorithm>
#include <filesystem>

namespace {

// ASCII only, whatever the locale.
bool isIconNameCharacter(char c)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

bool makeIconFolder(const std::string& folder)
{
    // Creating a folder that already exists counts as success here, which is why iconNamed can
    // call this on every lookup.
    if (makeDirectories(folder))
        return true;
    lmLog("PlovioManager: the icon folder %s cannot be made", lmLoggablePath(folder).c_str());
    return false;
}

// On the main queue; `path` was fixed when the download started.
void saveAppIcon(const std::string& path, const Image& icon)
{
    // Makes the folder above the target path before writing into it.
    if (!makeIconFolder(std::filesystem::path(path).parent_path().string()))
        return;
    const std::vector<uint8_t> png = icon.pngRepresentation();
    // A picture with no PNG form writes nothing.
    if (png.empty())
        return;
    // The atomic write means the exists check in iconNamed never finds a half-written icon.
    if (!writeFileAtomically(path, png))
        lmLog("file cant not be save at path %s, with error : the write failed", lmLoggablePath(path).c_str());
}

void appIconDownloaded(const std::string& name, const std::string& path, const ImageDownloadResult& result)
{
    if (!result.image) {
        // A failed download writes nothing and posts no notification; its reason comes from
        // ImageDownloadResult.error.
        lmLog("PlovioManager: the icon %s was not downloaded: %s", lmLoggable(name).c_str(), lmLoggable(result.error).c_str());
        return;
    }
    saveAppIcon(path, *result.image);
    // Posted after saveAppIcon returns, whether or not the file was written.
    NotificationCenter::defaultCenter()->post(kMissingAppIconWasDownloadedNotification);
}

}  // namespace

bool isSafeIconFileName(std::string_view name)
{
    // Example: a 256-byte name is refused before any character is looked at.
    if (name.empty() || name.size() > AppIconCache::kMaxIconFileNameLength)
        return false;
    // "." alone is refused, and so is any name holding "..", such as "a..b"; ".hidden" passes.
    if (name == "." || name.find("..") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), isIconNameCharacter);
}

std::string AppIconCache::iconFolder()
{
    return userDocumentsDirectory() + "/icons";
}

std::optional<std::string> AppIconCache::iconURL(const std::string& name) const
{
    if (!isSafeIconFileName(name))
        return std::nullopt;
    // Example: name "icon.png" gives storeBaseURL_ + "/plovio/" + the percent-encoded "icon.png".
    return storeBaseURL_ + kStorePath + percentEncode(name);
}

LMRef<Image> AppIconCache::iconNamed(const std::string& name)
{
    const std::string folder = iconFolder();
    makeIconFolder(folder);
    const std::optional<std::string> url = iconURL(name);
    if (!url) {
        lmLog("PlovioManager: refused an icon name that is not a plain file name");
        return nullptr;
    }
    const std::string path = folder + "/" + name;
    std::error_code error;
    // The error_code overload makes a filesystem failure read as "not there" instead of throwing,
    // which leads to the download path.
    if (std::filesystem::exists(path, error))
        return Image::imageWithContentsOfFile(path);
    // A name whose download already started gets null until the file appears on disk.
    if (std::find(downloadRequests_.begin(), downloadRequests_.end(), name) != downloadRequests_.end())
        return nullptr;
    downloadRequests_.push_back(name);
    downloadImageInBackground(*url, [name, path](const ImageDownloadResult& result) { appIconDownloaded(name, path, result); });
    return nullptr;
}
