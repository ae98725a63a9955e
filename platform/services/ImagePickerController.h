#pragma once
// The screen where the user picks a picture. The photo library (see PhotoLibrary) is a grid of
// thumbnails chosen with a tap, its sub-folders shown first as albums; a file that cannot be read
// is marked and says why when tapped. Cells exist only for the part of the grid in view and a
// screen above and below it, and are used again as the grid scrolls; their thumbnails are made on
// workers, and let go as the grid scrolls away and when the picker is done (a pick or Cancel).
// The folder itself is held as its names alone, so a folder of half a million photos costs
// those names and what a few screens of cells do. The
// camera (see CaptureSource) shows its live picture and a button that takes it; it is available
// only where the machine has one. The user's choice reaches the delegate as a decoded image turned
// by its EXIF orientation tag. A bar with a cancel button (which Escape presses too) tops both; a
// test may also choose with `pickImageAtPath` or `takePicture`. Main thread.

#include "CameraSession.h"
#include "ThumbnailLoader.h"
#include "foundation/FolderNames.h"
#include "image/Image.h"
#include "ui/ModalBar.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <unordered_map>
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

    // What the grid offers (after the view has loaded): its albums first, then its pictures,
    // kColumns to a row, in the order of availableAlbums and availableImagePaths.
    ScrollView* grid() const { return grid_.get(); }
    size_t albumCount() const { return albums_.size(); }
    size_t pictureCount() const { return pictures_ ? pictures_->size() : 0; }
    // The cell of that album or picture while the grid holds one for it (in view or within a
    // screen of it), else null. A picture cell shows its thumbnail once made.
    Button* albumCell(size_t index) const { return cellAt(index); }
    Button* cell(size_t index) const { return cellAt(albums_.size() + index); }
    // Why that picture cannot be shown; empty while loading and for a good one.
    const std::string& cellError(size_t index) const;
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
    // Grid positions [first, end): albums, then pictures.
    struct CellRange {
        size_t first = 0;
        size_t end = 0;
        bool contains(size_t position) const { return position >= first && position < end; }
        friend bool operator==(const CellRange&, const CellRange&) = default;
    };

    void scrollViewDidScroll(ScrollView& grid) override;
    void loadLibrary();
    void loadCamera();
    void showEmptyMessage(View& grid, const std::string& folder, const std::string& problem);
    size_t positionCount() const { return albums_.size() + pictureCount(); }
    Button* cellAt(size_t position) const;
    // The positions whose rows meet the grid's content between `top` and `bottom`.
    CellRange positionsBetween(double top, double bottom) const;
    // Gives the positions in view and a screen around them their cells, and asks for their
    // thumbnails, the ones in view first; the cells that move out of that range are used again.
    void keepCellsNearView();
    void placeCells(const CellRange& near);
    LMRef<Button> takeSpareCell();
    void showPosition(Button& cell, size_t position);
    void leavePosition(Button& cell, size_t position);
    void cellTapped(size_t position);
    void wantThumbnail(size_t position);
    void releaseThumbnails();
    void showThumbnail(size_t index, Image* thumbnail, const std::string& error);
    void markUnreadable(Button& cell);
    void explainUnreadable(size_t index);
    void showCameraPicture(Image* picture, const std::string& error);

    std::string album_;
    FolderNames albums_;
    // Read by the thumbnail workers too; unchanged while the folder is shown.
    std::shared_ptr<const FolderNames> pictures_;
    // Why pictures cannot be shown, by index: only the few tried and failed.
    std::unordered_map<size_t, std::string> errors_;
    LMRef<Label> emptyLabel_;
    LMRef<ScrollView> grid_;
    double cellSide_ = 0;
    // The positions that have cells, and those cells in the same order.
    CellRange placed_;
    std::vector<LMRef<Button>> cells_;
    // Cells out of use, hidden in the grid; and the storage of the next `cells_`.
    std::vector<LMRef<Button>> spareCells_;
    std::vector<LMRef<Button>> nextCells_;
    // Whether the placed pictures' thumbnails were asked for since the last release.
    bool thumbnailsWanted_ = false;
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
