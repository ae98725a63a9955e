#pragma once
// The icons of the maker's apps, kept in "icons" in the app's documents: an icon on disk is
// answered at once; a missing one is downloaded from the maker's icon store at most once per
// process, saved as PNG and announced with "MissingAppIconWasDownloaded". Main thread.

#include "QVExport.h"

#include "image/Image.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether `name` may name a file in the icon folder: letters, digits, ".", "_" and "-" only, at
// most kMaxIconFileNameLength bytes, not "." and without "..", so it cannot leave the folder.
QV_EXPORT bool isSafeIconFileName(std::string_view name);

class QV_EXPORT AppIconCache {
public:
    // Icons are fetched from `storeBaseURL` followed by kStorePath and the name.
    explicit AppIconCache(std::string storeBaseURL) : storeBaseURL_(std::move(storeBaseURL)) {}

    // The documents' "icons" folder, read from the environment on every call.
    static std::string iconFolder();

    // The icon's address in the store; nothing for a name that is not safe.
    std::optional<std::string> iconURL(const std::string& name) const;

    // The icon read from disk (null when the file holds no readable picture: it is not fetched
    // again). A missing icon gives null and starts its download, unless one was started before
    // in this process or the name is not safe (then nothing is requested or written).
    LMRef<Image> iconNamed(const std::string& name);

    // Icon names whose download was started in this process, in order.
    const std::vector<std::string>& downloadRequests() const { return downloadRequests_; }

    const std::string& storeBaseURL() const { return storeBaseURL_; }
    // Another store (tests).
    void setStoreBaseURL(std::string url) { storeBaseURL_ = std::move(url); }

    static constexpr const char* kStorePath = "/plovio/";
    static constexpr std::size_t kMaxIconFileNameLength = 255;

private:
    std::string storeBaseURL_;
    std::vector<std::string> downloadRequests_;
};
