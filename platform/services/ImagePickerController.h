#pragma once
// The screen where the user picks a picture. Its source is the photo library (see PhotoLibrary);
// there is no camera here, so that source reports unavailable. The user's choice reaches the
// delegate as a decoded image turned by its EXIF orientation tag. Its view is a grid of
// thumbnails (made on a worker as the grid opens) chosen with a tap, under a bar with a cancel
// button; a test may also choose with `pickImageAtPath`. Main thread.

#include "ThumbnailLoader.h"
#include "image/Image.h"
#include "ui/ModalBar.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class ImagePickerController;

// The platform's numbering.
enum class ImagePickerSourceType : int64_t { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

class ImagePickerControllerDelegate {
public:
    // `image` is null when the chosen file holds no picture that can be decoded. Editing is off,
    // so there is no editing information.
    virtual void imagePickerControllerDidFinishPickingImage(ImagePickerController&, Image* /*image*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}

protected:
    ~ImagePickerControllerDelegate() = default;
};

class ImagePickerController : public ViewController {
public:
    static LMRef<ImagePickerController> imagePickerController();

    // The photo library and the saved-photos album (the same folder) are; the camera is not.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    // Editing is never offered; the flag is kept for callers that set it.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

    // Not retained: the delegate outlives the picker's use (the platform's rule).
    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // A folder whose pictures are offered after the library's (given at start-up); empty: none.
    static void setAdditionalFolder(std::string folder);
    static std::string additionalFolder();

    // What the picker offers: the photo library's pictures, then the additional folder's.
    std::vector<std::string> availableImagePaths() const;

    // The grid's cells, one per offered path in order (after the view has loaded).
    const std::vector<LMRef<Button>>& cells() const { return cells_; }

    // The user's choice: decodes the file and tells the delegate.
    void pickImageAtPath(const std::string& path);
    // The user's cancel.
    void cancel();

    static constexpr double kBarHeight = kModalBarHeight;
    static constexpr int kColumns = 4;
    static constexpr double kCellSpacing = 2;

protected:
    ImagePickerController() = default;
    ~ImagePickerController() override;

    void loadView() override;

private:
    void addCells(View& grid, double width);
    void showThumbnail(size_t index, Image* thumbnail);

    std::vector<std::string> paths_;
    std::vector<LMRef<Button>> cells_;
    std::unique_ptr<ThumbnailLoader> loader_;
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    ImagePickerControllerDelegate* delegate_ = nullptr;
};
