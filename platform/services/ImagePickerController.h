#pragma once
// The screen where the user picks a picture. Its source is the photo library (see PhotoLibrary);
// there is no camera here, so that source reports unavailable. The user's choice reaches the
// delegate as a decoded image turned by its EXIF orientation tag; a test, or the window's
// thumbnail grid, chooses with `pickImageAtPath`. Main thread.

#include "image/Image.h"
#include "ui/ViewController.h"

#include <string>
#include <vector>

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

    // What the picker offers: the photo library's pictures.
    std::vector<std::string> availableImagePaths() const;

    // The user's choice: decodes the file and tells the delegate.
    void pickImageAtPath(const std::string& path);
    // The user's cancel.
    void cancel();

protected:
    ImagePickerController() = default;

private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    ImagePickerControllerDelegate* delegate_ = nullptr;
};
