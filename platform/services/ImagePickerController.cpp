/*
 * Lets the user pick a picture either from the photo library folder, browsing into album
 * subfolders, or from the camera. In the library, the grid lists the folder's albums first, then
 * its pictures. Button cells exist only for positions from one screen above to two screens below
 * the visible area; they are recycled through spareCells_ as scrolling moves that window, and
 * thumbnails are requested from a ThumbnailLoader. Decoding failures are kept in errors_ by
 * picture index, so those cells stay marked. The camera view shows what its CameraSession
 * delivers; picking, taking or cancelling stops the loader or the camera before the delegate is
 * told.
 */
#include "ImagePickerController.h"

#include "CaptureSource.h"
#include "PhotoLibrary.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr Color kPlaceholderColor = ColorMake(0.85, 0.85, 0.87);
constexpr Color kAlbumColor = ColorMake(0.62, 0.72, 0.86);
constexpr Color kUnreadableColor = ColorMake(0.93, 0.80, 0.80);
constexpr Color kMarkColor = ColorMake(0.25, 0.25, 0.28);
// Thumbnails carry this many pixels per point, so they stay sharp in a magnified window.
constexpr double kThumbnailScale = 2;
constexpr double kMessageMargin = 16;
constexpr double kMarkFontSize = 12;

std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

Rect inset(const Rect& rect)
{
    // Shrinks the rect by the margin on each side, clamped at zero. For example, a 20-point-wide
    // rect gets width max(0, 20 − 32) = 0.
    return RectMake(rect.origin.x + kMessageMargin, rect.origin.y + kMessageMargin,
                    std::max(0.0, rect.size.width - 2 * kMessageMargin), std::max(0.0, rect.size.height - 2 * kMessageMargin));
}

LMRef<Label> messageLabel(const Rect& frame, const std::string& text, const Color& colour)
{
    LMRef<Label> label = Label::labelWithFrame(frame);
    label->setText(text);
    label->setTextColor(colour);
    label->setTextAlignment(kTextAlignmentCenter);
    label->setNumberOfLines(0);
    label->setLineBreakMode(kLineBreakByCharWrapping);  // paths have no spaces to break at
    return label;
}

} // namespace

LMRef<ImagePickerController> ImagePickerController::imagePickerController()
{
    return lmInit(new ImagePickerController, [](ImagePickerController& picker) { return picker.init(); });
}

ImagePickerController::~ImagePickerController()
{
    // The grid may outlive the picker, so its scroll callbacks are cut off here.
    if (grid_)
        grid_->setDelegate(nullptr);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    if (type == ImagePickerSourceType::Camera)
        return captureSourceAvailable();
    // The library sources need no device; only the camera depends on a capture source being
    // present.
    return type == ImagePickerSourceType::PhotoLibrary || type == ImagePickerSourceType::SavedPhotosAlbum;
}

std::vector<std::string> ImagePickerController::availableAlbums() const
{
    // With no album open, the list comes from the library's top folder; inside an album, it comes
    // from that album.
    return albumsIn(album_.empty() ? PhotoLibrary::shared().folder() : album_);
}

std::vector<std::string> ImagePickerController::availableImagePaths() const
{
    return album_.empty() ? PhotoLibrary::shared().imagePaths() : pictureFilesIn(album_);
}

void ImagePickerController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(Color::white());
    if (sourceType_ == ImagePickerSourceType::Camera)
        loadCamera();
    else
        loadLibrary();
}

void ImagePickerController::openAlbum(const std::string& folder)
{
    album_ = folder;
    // Before the view is loaded, only album_ changes, and loadView later builds for it.
    if (!isViewLoaded())
        return;
    // The loader goes first so no thumbnail lands on a removed cell. Then every subview (bar,
    // grid, message) is stripped, and the cells and placed range are forgotten so loadLibrary
    // rebuilds from nothing.
    releaseThumbnails();
    while (!view()->subviews().empty())
        view()->subviews().back()->removeFromSuperview();
    cells_.clear();
    spareCells_.clear();
    placed_ = {};
    loadLibrary();
}

void ImagePickerController::loadLibrary()
{
    View* root = view();
    const Rect bounds = root->bounds();
    ModalBarButton back;
    if (!album_.empty()) {
        const std::string parent = std::filesystem::path(album_).parent_path().string();
        std::error_code error;
        // A failed comparison leaves top false, so Back then opens the parent path itself.
        const bool top = std::filesystem::equivalent(parent, PhotoLibrary::shared().folder(), error);
        // Back from an album directly under the library folder passes "", which openAlbum treats
        // as the top level; a deeper album goes back to its parent folder.
        back = {"Albums", [this, parent = top ? std::string() : parent] { openAlbum(parent); }};
    }
    const std::string title = album_.empty() ? "Photos" : fileName(album_);
    root->addSubview(makeModalBar(bounds.size.width, title, back, cancelBarButton([this] { cancel(); })).get());
    grid_ = ScrollView::scrollViewWithFrame(RectMake(0, kBarHeight, bounds.size.width, bounds.size.height - kBarHeight));
    // Columns share the width left after kColumns + 1 gaps. For example, if the width were 320
    // with 4 columns and 4-point spacing, each side would be (320 − 20) / 4 = 75.
    cellSide_ = (bounds.size.width - (kColumns + 1) * kCellSpacing) / kColumns;
    std::string problem;
    const std::string folder = album_.empty() ? PhotoLibrary::shared().folder() : album_;
    PhotoFolderContents contents = photoFolderContents(folder, &problem);
    albums_ = std::move(contents.albums);
    // pictures_ is a shared const list, so the loader's path lambda keeps its own list alive even
    // after a later load replaces pictures_.
    pictures_ = std::make_shared<const FolderNames>(std::move(contents.pictures));
    // Errors are keyed by index into the previous list, so they no longer apply.
    errors_.clear();
    // Partial rows count as whole ones. For example, 10 positions in 4 columns give 3 rows, so the
    // content height is spacing + 3 × (side + spacing).
    const double rows = std::ceil(static_cast<double>(positionCount()) / kColumns);
    grid_->setContentSize({bounds.size.width, kCellSpacing + rows * (cellSide_ + kCellSpacing)});
    emptyLabel_ = nullptr;
    if (positionCount() == 0)
        showEmptyMessage(*grid_, folder, problem);
    root->addSubview(grid_.get());
    // The delegate is set only once the grid is sized and shown. keepCellsNearView then places the
    // first cells itself, since no scroll has happened yet.
    grid_->setDelegate(this);
    keepCellsNearView();
}

void ImagePickerController::showEmptyMessage(View& grid, const std::string& folder, const std::string& problem)
{
    // A folder the user may not read is not an empty one.
    const std::string text =
        problem.empty() ? "No pictures in\n" + folder : folder + "\ncannot be opened:\n" + problem + ".";
    emptyLabel_ = messageLabel(inset(grid.bounds()), text, kMarkColor);
    grid.addSubview(emptyLabel_.get());
}

const std::string& ImagePickerController::cellError(size_t index) const
{
    // A static empty string lets an index with no error still return a reference.
    static const std::string kNone;
    const auto found = errors_.find(index);
    return found == errors_.end() ? kNone : found->second;
}

Button* ImagePickerController::cellAt(size_t position) const
{
    // cells_ holds one cell per placed_ position, in order, so a position's cell sits at its
    // offset from placed_.first.
    return placed_.contains(position) ? cells_[position - placed_.first].get() : nullptr;
}

void ImagePickerController::scrollViewDidScroll(ScrollView&)
{
    keepCellsNearView();
}

ImagePickerController::CellRange ImagePickerController::positionsBetween(double top, double bottom) const
{
    // Row r covers kCellSpacing + r * pitch up to `cellSide_` below that.
    const double pitch = cellSide_ + kCellSpacing;
    // Row r ends at spacing + r × pitch + side, so the first row still reaching below top is
    // floor((top − spacing − side) / pitch) + 1. endRow is one past the last row starting above
    // bottom. For example, with pitch 79 and side 75, top 0 and bottom 200 give rows 0 to 2.
    const double firstRow = std::max(0.0, std::floor((top - kCellSpacing - cellSide_) / pitch) + 1);
    const double endRow = std::max(0.0, std::ceil((bottom - kCellSpacing) / pitch));
    const double count = static_cast<double>(positionCount());
    const double first = std::min(firstRow * kColumns, count);
    // Both ends are clamped to the position count, and end never falls below first, so a window
    // past the content is empty.
    return {static_cast<size_t>(first), static_cast<size_t>(std::max(first, std::min(endRow * kColumns, count)))};
}

void ImagePickerController::keepCellsNearView()
{
    const double top = grid_->contentOffset().y, screen = grid_->bounds().size.height;
    const CellRange near = positionsBetween(top - screen, top + 2 * screen);
    // Nothing is redone when the window has not moved and thumbnails were already asked for.
    // releaseThumbnails clears thumbnailsWanted_, so the next call asks again.
    if (near == placed_ && thumbnailsWanted_)
        return;
    placeCells(near);
    thumbnailsWanted_ = true;
    const CellRange inView = positionsBetween(top, top + screen);
    // Requests go to visible positions first, then those below them, then those above.
    for (size_t p = inView.first; p < inView.end; ++p)
        wantThumbnail(p);
    for (size_t p = inView.end; p < near.end; ++p)
        wantThumbnail(p);
    // p-- > near.first walks from inView.first − 1 down to near.first without wrapping below zero.
    for (size_t p = inView.first; p-- > near.first;)
        wantThumbnail(p);
}

void ImagePickerController::placeCells(const CellRange& near)
{
    if (near == placed_)
        return;
    // Cells whose positions leave the window are hidden and parked, and their loader requests are
    // forgotten.
    for (size_t p = placed_.first; p < placed_.end; ++p) {
        if (!near.contains(p)) {
            leavePosition(*cells_[p - placed_.first], p);
            spareCells_.push_back(std::move(cells_[p - placed_.first]));
        }
    }
    nextCells_.clear();
    // cells_ is rebuilt in position order for the new window. A kept cell moves over unchanged,
    // while a new position takes a spare or fresh cell.
    for (size_t p = near.first; p < near.end; ++p) {
        if (placed_.contains(p)) {
            nextCells_.push_back(std::move(cells_[p - placed_.first]));
            continue;
        }
        LMRef<Button> cell = takeSpareCell();
        showPosition(*cell, p);
        nextCells_.push_back(std::move(cell));
    }
    // Swapping reuses the storage of nextCells_, whose leftover entries are moved-from and get
    // cleared on the next call.
    std::swap(cells_, nextCells_);
    placed_ = near;
}

LMRef<Button> ImagePickerController::takeSpareCell()
{
    if (!spareCells_.empty()) {
        LMRef<Button> cell = std::move(spareCells_.back());
        spareCells_.pop_back();
        // A spare cell was hidden by leavePosition.
        cell->setHidden(false);
        return cell;
    }
    LMRef<Button> cell = Button::buttonWithType(ButtonType::Custom);
    // A thumbnail filling its cell stays inside it; cells out of sight are then not drawn at all.
    cell->setClipsToBounds(true);
    cell->setTitleColor(kMarkColor, kControlStateNormal);
    cell->imageView()->setContentMode(ViewContentMode::ScaleAspectFill);
    // The cell says where it stands when tapped, wherever it was used last.
    cell->addAction([this](Control* control) { cellTapped(static_cast<size_t>(control->tag())); },
                    kControlEventTouchUpInside);
    // A cell stays a subview of the grid from here on; leaving the window only hides it.
    grid_->addSubview(cell.get());
    return cell;
}

void ImagePickerController::showPosition(Button& cell, size_t position)
{
    const double side = cellSide_;
    // Position p sits at column p % kColumns and row p / kColumns. For example, if kColumns were
    // 4, position 9 would sit in row 2, column 1.
    const double column = static_cast<double>(position % kColumns), row = static_cast<double>(position / kColumns);
    cell.setFrame(RectMake(kCellSpacing + column * (side + kCellSpacing), kCellSpacing + row * (side + kCellSpacing),
                           side, side));
    cell.setTag(static_cast<int64_t>(position));
    // This clears a thumbnail left over from the cell's last position.
    cell.setImage(nullptr, kControlStateNormal);
    if (position < albums_.size()) {
        cell.setBackgroundColor(kAlbumColor);
        // The font is reset because markUnreadable shrinks it on a cell that may be reused here.
        cell.titleLabel()->setFontWithName(Label::kDefaultFontName, Label::kDefaultFontSize);
        cell.setTitle(std::string(albums_.name(position)), kControlStateNormal);
        return;
    }
    // A failure already known is shown at once rather than waiting for a thumbnail.
    if (!cellError(position - albums_.size()).empty()) {
        markUnreadable(cell);
        return;
    }
    cell.setBackgroundColor(kPlaceholderColor);
    cell.setTitle({}, kControlStateNormal);
}

void ImagePickerController::leavePosition(Button& cell, size_t position)
{
    // Loader indices count pictures only, so the albums are subtracted.
    if (loader_ && position >= albums_.size())
        loader_->forget(position - albums_.size());
    cell.setImage(nullptr, kControlStateNormal);
    cell.setHidden(true);
}

void ImagePickerController::cellTapped(size_t position)
{
    if (position < albums_.size()) {
        openAlbum(albums_.path(position));
        return;
    }
    const size_t index = position - albums_.size();
    // A tap on an unreadable picture explains the failure instead of picking it.
    if (cellError(index).empty())
        pickImageAtPath(pictures_->path(index));
    else
        explainUnreadable(index);
}

void ImagePickerController::wantThumbnail(size_t position)
{
    if (position < albums_.size())
        return;
    const size_t index = position - albums_.size();
    if (!cellError(index).empty())
        return;  // marked for good
    if (!loader_) {
        // The pixel size follows the cell side. For example, 75-point cells ask for 150-pixel
        // thumbnails.
        const int pixels = static_cast<int>(std::lround(cellSide_ * kThumbnailScale));
        // One loader is made lazily per picture list. Its path lambda captures the shared list by
        // value rather than this.
        loader_ = std::make_unique<ThumbnailLoader>(
            pictures_->size(), [pictures = pictures_](size_t i) { return pictures->path(i); }, pixels,
            [this](size_t i, Image* thumbnail, const std::string& error) { showThumbnail(i, thumbnail, error); });
    }
    loader_->want(index);
}

void ImagePickerController::releaseThumbnails()
{
    loader_.reset();
    for (const LMRef<Button>& placed : cells_)
        placed->setImage(nullptr, kControlStateNormal);
    thumbnailsWanted_ = false;
}

// A file that cannot be decoded is marked, and a tap on it says why.
void ImagePickerController::showThumbnail(size_t index, Image* thumbnail, const std::string& error)
{
    // cell() finds nothing for a picture outside the placed window; the result is then only
    // recorded and applied when the cell is shown.
    Button* shown = cell(index);
    if (!thumbnail) {
        // An empty error from the loader gets generic wording. The mark lasts until loadLibrary
        // clears errors_.
        errors_[index] = error.empty() ? "it cannot be read" : error;
        if (shown)
            markUnreadable(*shown);
        return;
    }
    if (shown)
        shown->setImage(thumbnail, kControlStateNormal);
}

void ImagePickerController::markUnreadable(Button& unreadable)
{
    unreadable.setBackgroundColor(kUnreadableColor);
    unreadable.titleLabel()->setFontWithName(Label::kDefaultFontName, kMarkFontSize);
    unreadable.setTitle("Unreadable", kControlStateNormal);
}

void ImagePickerController::explainUnreadable(size_t index)
{
    LMRef<AlertController> alert = AlertController::alertControllerWithTitle(
        "Cannot Open Picture", std::string(pictures_->name(index)) + " cannot be opened: " + cellError(index) + ".",
        AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, {}).get());
    presentViewController(alert.get(), true);
}

void ImagePickerController::loadCamera()
{
    View* root = view();
    const Rect bounds = root->bounds();
    root->addSubview(makeModalBar(bounds.size.width, "Camera", {}, cancelBarButton([this] { cancel(); })).get());
    const Rect previewFrame =
        RectMake(0, kBarHeight, bounds.size.width, bounds.size.height - kBarHeight - kShutterHeight);
    cameraPreview_ = ImageView::imageViewWithFrame(previewFrame);
    cameraPreview_->setBackgroundColor(Color::black());
    cameraPreview_->setContentMode(ViewContentMode::ScaleAspectFit);
    root->addSubview(cameraPreview_.get());
    shutterButton_ = Button::buttonWithType(ButtonType::System);
    shutterButton_->setFrame(RectMake(0, bounds.size.height - kShutterHeight, bounds.size.width, kShutterHeight));
    shutterButton_->setTitle("Take Photo", kControlStateNormal);
    shutterButton_->setEnabled(false);
    shutterButton_->addAction([this](Control*) { takePicture(); }, kControlEventTouchUpInside);
    root->addSubview(shutterButton_.get());
    camera_ = std::make_unique<CameraSession>(
        [this](Image* picture, const std::string& error) { showCameraPicture(picture, error); });
}

void ImagePickerController::showCameraPicture(Image* picture, const std::string& error)
{
    if (picture) {
        // The picture is kept for the shutter, which is enabled only once a picture has arrived.
        cameraPicture_ = LMRef<Image>(picture);
        cameraPreview_->setImage(picture);
        shutterButton_->setEnabled(true);
        return;
    }
    // On failure the preview and kept picture are cleared, the shutter is disabled, and the reason
    // is laid over the preview.
    cameraError_ = "The camera cannot be used: " + error + ".";
    cameraPicture_ = nullptr;
    cameraPreview_->setImage(nullptr);
    shutterButton_->setEnabled(false);
    cameraPreview_->addSubview(
        messageLabel(inset(cameraPreview_->bounds()), cameraError_, Color::white())
            .get());
}

void ImagePickerController::takePicture()
{
    if (!delegate_ || !cameraPicture_)
        return;
    // The camera stops before the handover, so no later delivery replaces the picture in use.
    camera_.reset();
    delegate_->imagePickerControllerDidFinishPickingImage(*this, cameraPicture_.get());
}

void ImagePickerController::pickImageAtPath(const std::string& path)
{
    if (!delegate_)
        return;
    // Thumbnail work stops before the chosen file is decoded anew.
    releaseThumbnails();
    LMRef<Image> image = Image::imageWithContentsOfFile(path, DecodeTarget{minimumImageLongSide_, 0});
    delegate_->imagePickerControllerDidFinishPickingImage(*this, image.get());
}

void ImagePickerController::cancel()
{
    // Cancel serves either source; resetting a loader or camera that was never made does nothing.
    camera_.reset();
    releaseThumbnails();
    if (delegate_)
        delegate_->imagePickerControllerDidCancel(*this);
}
