#pragma once
// The screen where the user picks a picture. The photo library (see PhotoLibrary) is a grid of
// thumbnails chosen with a tap, its sub-folders shown first as albums; a file that cannot be read
// is marked and says why when tapped. Thumbnails are made on a worker for the cells in view and
// a screen above and below them, and let go as the grid scrolls away and when the picker is done
// (a pick or Cancel): a folder of thousands of photos costs what a few screens of them do. The
// camera (see CaptureSource) shows its live picture and a button that takes it; it is available
// only where the machine has one. The user's choice reaches the delegate as a decoded image turned
// by its EXIF orientation tag. A bar with a cancel button tops both; a test may also choose with
// `pickImageAtPath` or `takePicture`. Main thread.

#include "CameraSession.h"
#include "ThumbnailLoader.h"
#include "image/Image.h"
#include "ui/ModalBar.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class ImagePickerController;
class ImageView;
class Label;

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

class ImagePickerController : public ViewController, private ScrollViewDelegate {
public:
    static LMRef<ImagePickerController> imagePickerController();

    // The photo library and the saved-photos album (the same folder) always are; the camera when
    // there is one (see captureSourceAvailable).
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    // Editing is never offered; the flag is kept for callers that set it.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

    // The long side the delegate's picture needs: a larger file is decoded at reduced size, never
    // below it (see DecodeTarget). 0, the default: full size.
    int minimumImageLongSide() const { return minimumImageLongSide_; }
    void setMinimumImageLongSide(int pixels) { minimumImageLongSide_ = pixels; }

    // Not retained: the delegate outlives the picker's use (the platform's rule).
    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // The folder shown: empty for the library itself, else one of its albums.
    const std::string& album() const { return album_; }
    // Shows an album (a sub-folder of the library or of an album); empty: the library.
    void openAlbum(const std::string& folder);

    // The albums of the folder shown (its sub-folders, hidden ones left out), sorted by name.
    std::vector<std::string> availableAlbums() const;
    // The pictures of the folder shown.
    std::vector<std::string> availableImagePaths() const;

    // The grid's album cells and picture cells, in the order offered (after the view has loaded).
    // A picture cell shows its thumbnail only while within a screen of the grid's visible part.
    const std::vector<LMRef<Button>>& albumCells() const { return albumCells_; }
    const std::vector<LMRef<Button>>& cells() const { return cells_; }
    // Why the picture of that cell cannot be shown; empty while loading and for a good one.
    const std::string& cellError(size_t index) const { return errors_[index]; }
    // The line shown when the folder holds neither pictures nor albums; null otherwise.
    Label* emptyLabel() const { return emptyLabel_.get(); }

    // The camera's live picture (camera source, after the view has loaded) and its button.
    ImageView* cameraPreview() const { return cameraPreview_.get(); }
    Button* shutterButton() const { return shutterButton_.get(); }
    // The camera's message: why it cannot be used; empty while it works.
    const std::string& cameraError() const { return cameraError_; }

    // The user's choice: lets the thumbnails go, decodes the file and tells the delegate.
    void pickImageAtPath(const std::string& path);
    // The camera's button: hands the picture on show to the delegate.
    void takePicture();
    // The user's cancel: lets the thumbnails go and tells the delegate.
    void cancel();

    static constexpr double kBarHeight = kModalBarHeight;
    static constexpr int kColumns = 4;
    static constexpr double kCellSpacing = 2;
    static constexpr double kShutterHeight = 60;

protected:
    ImagePickerController() = default;
    ~ImagePickerController() override;

    void loadView() override;

private:
    // Picture cells [first, end).
    struct CellRange {
        size_t first = 0;
        size_t end = 0;
        bool contains(size_t index) const { return index >= first && index < end; }
        friend bool operator==(const CellRange&, const CellRange&) = default;
    };

    void scrollViewDidScroll(ScrollView& grid) override;
    void loadLibrary();
    void loadCamera();
    LMRef<Button> makeCell(size_t position, double side);
    void addAlbumCells(View& grid, double side);
    void addCells(View& grid, double side);
    void showEmptyMessage(View& grid);
    // The picture cells whose rows meet the grid's content between `top` and `bottom`.
    CellRange cellsBetween(double top, double bottom) const;
    // Asks for the thumbnails of the cells in view and a screen around them, the ones in view
    // first, and lets the others go.
    void keepThumbnailsNearView();
    void wantThumbnail(size_t index);
    void releaseThumbnail(size_t index);
    void releaseThumbnails();
    void showThumbnail(size_t index, Image* thumbnail, const std::string& error);
    void explainUnreadable(size_t index);
    void showCameraPicture(Image* picture, const std::string& error);

    std::string album_;
    std::vector<std::string> albums_;
    std::vector<std::string> paths_;
    std::vector<std::string> errors_;
    std::vector<LMRef<Button>> albumCells_;
    std::vector<LMRef<Button>> cells_;
    LMRef<Label> emptyLabel_;
    LMRef<ScrollView> grid_;
    double cellSide_ = 0;
    // The cells asked to show their thumbnails.
    CellRange nearView_;
    // Made on the first request, and let go with the thumbnails when the picker is done.
    std::unique_ptr<ThumbnailLoader> loader_;
    LMRef<ImageView> cameraPreview_;
    LMRef<Button> shutterButton_;
    LMRef<Image> cameraPicture_;
    std::string cameraError_;
    std::unique_ptr<CameraSession> camera_;
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    int minimumImageLongSide_ = 0;
    bool allowsEditing_ = false;
    ImagePickerControllerDelegate* delegate_ = nullptr;
};
