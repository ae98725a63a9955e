#pragma once
// The photo library: the picture files of one folder, by default the user's pictures folder
// (see userPicturesDirectory). The image picker offers them and saved pictures go there as PNG
// files under names that are never reused. Safe from any thread.

#include "LMObject.h"
#include "foundation/FolderNames.h"
#include "foundation/PlatformError.h"
#include "image/Image.h"
#include "LMMutex.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a folder of the library offers, hidden entries (an unfinished save among them) left out:
// its PNG and JPEG files (by extension, any case) and its sub-folders, the albums, each sorted by
// name. Listed in one pass that looks at an entry itself only where the listing does not tell its
// type. Nothing for a folder that cannot be read (`problem`, when given, says why; see
// forEachFolderEntry); an entry that cannot be read is left out, the rest still listed.
struct PhotoFolderContents {
    FolderNames pictures;
    FolderNames albums;
};
PhotoFolderContents photoFolderContents(const std::string& folder, std::string* problem = nullptr);

// The paths of those pictures, and of those albums.
std::vector<std::string> pictureFilesIn(const std::string& folder);
std::vector<std::string> albumsIn(const std::string& folder);

class PhotoLibrary : public LMObject {
public:
    // Completion of a save: the new picture's path and no error, or "" and why nothing was saved.
    using Completion = std::function<void(const std::string& path, const std::optional<PlatformError>& error)>;

    enum ErrorCode : int64_t { kNoImage = 1, kFolderUnavailable = 2, kEncodingFailed = 3, kWriteFailed = 4 };

    // Made on first use, from any thread; lives for the rest of the process.
    static PhotoLibrary& shared();

    // The library's folder; empty means the user's pictures folder of the moment. Making the
    // library and choosing its folder remove what saves cut short by a crash left there.
    std::string folder() const;
    void setFolder(std::string folder);

    // The picture files of the folder (see pictureFilesIn).
    std::vector<std::string> imagePaths() const;

    // Writes `image` as a PNG file "IMG_<n>.png" with n above every number in use; the name
    // appears only when the file is whole (see writeNewFileAtomically). New pictures get the
    // permission bits of the user's umask. `completion` runs on the main run loop, never inline.
    void writeImageToSavedPhotosAlbum(LMRef<Image> image, Completion completion);

    // The same, answering now: the path written, or the error.
    std::string saveImage(const Image* image, std::optional<PlatformError>& error);

private:
    PhotoLibrary();

    mutable LMMutex mutex_;
    std::string folder_ LM_GUARDED_BY(mutex_);
};
