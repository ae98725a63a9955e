#include "ImagePickerController.h"

#include "CaptureSource.h"
#include "PhotoLibrary.h"
#include "foundation/FileSystem.h"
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

// Why the folder cannot be listed, or "" when it can or does not exist yet (nothing was saved).
std::string listingProblem(const std::string& folder)
{
    std::string problem;
    folderEntries(folder, &problem);
    return problem;
}

} // namespace

LMRef<ImagePickerController> ImagePickerController::imagePickerController()
{
    return lmInit(new ImagePickerController, [](ImagePickerController& picker) { return picker.init(); });
}

ImagePickerController::~ImagePickerController()
{
    if (grid_)
        grid_->setDelegate(nullptr);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    if (type == ImagePickerSourceType::Camera)
        return captureSourceAvailable();
    return type == ImagePickerSourceType::PhotoLibrary || type == ImagePickerSourceType::SavedPhotosAlbum;
}

std::vector<std::string> ImagePickerController::availableAlbums() const
{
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
    if (!isViewLoaded())
        return;
    releaseThumbnails();
    while (!view()->subviews().empty())
        view()->subviews().back()->removeFromSuperview();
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
        const bool top = std::filesystem::equivalent(parent, PhotoLibrary::shared().folder(), error);
        back = {"Albums", [this, parent = top ? std::string() : parent] { openAlbum(parent); }};
    }
    const std::string title = album_.empty() ? "Photos" : fileName(album_);
    root->addSubview(makeModalBar(bounds.size.width, title, back, {"Cancel", [this] { cancel(); }}).get());
    grid_ = ScrollView::scrollViewWithFrame(RectMake(0, kBarHeight, bounds.size.width, bounds.size.height - kBarHeight));
    cellSide_ = (bounds.size.width - (kColumns + 1) * kCellSpacing) / kColumns;
    addAlbumCells(*grid_, cellSide_);
    addCells(*grid_, cellSide_);
    const size_t count = albumCells_.size() + cells_.size();
    const double rows = std::ceil(static_cast<double>(count) / kColumns);
    grid_->setContentSize({bounds.size.width, kCellSpacing + rows * (cellSide_ + kCellSpacing)});
    emptyLabel_ = nullptr;
    if (count == 0)
        showEmptyMessage(*grid_);
    root->addSubview(grid_.get());
    grid_->setDelegate(this);
    keepThumbnailsNearView();
}

LMRef<Button> ImagePickerController::makeCell(size_t position, double side)
{
    const double column = static_cast<double>(position % kColumns), row = static_cast<double>(position / kColumns);
    LMRef<Button> cell = Button::buttonWithType(ButtonType::Custom);
    // A thumbnail filling its cell stays inside it; cells out of sight are then not drawn at all.
    cell->setClipsToBounds(true);
    cell->setFrame(RectMake(kCellSpacing + column * (side + kCellSpacing), kCellSpacing + row * (side + kCellSpacing),
                            side, side));
    cell->setTitleColor(kMarkColor, kControlStateNormal);
    return cell;
}

void ImagePickerController::addAlbumCells(View& grid, double side)
{
    albums_ = availableAlbums();
    albumCells_.clear();
    for (size_t i = 0; i < albums_.size(); ++i) {
        LMRef<Button> cell = makeCell(i, side);
        cell->setBackgroundColor(kAlbumColor);
        cell->setTitle(fileName(albums_[i]), kControlStateNormal);
        cell->addAction([this, folder = albums_[i]](Control*) { openAlbum(folder); }, kControlEventTouchUpInside);
        grid.addSubview(cell.get());
        albumCells_.push_back(cell);
    }
}

void ImagePickerController::addCells(View& grid, double side)
{
    paths_ = availableImagePaths();
    errors_.assign(paths_.size(), {});
    cells_.clear();
    for (size_t i = 0; i < paths_.size(); ++i) {
        LMRef<Button> cell = makeCell(albums_.size() + i, side);
        cell->setBackgroundColor(kPlaceholderColor);
        cell->imageView()->setContentMode(ViewContentMode::ScaleAspectFill);
        cell->addAction(
            [this, i](Control*) {
                if (errors_[i].empty())
                    pickImageAtPath(paths_[i]);
                else
                    explainUnreadable(i);
            },
            kControlEventTouchUpInside);
        grid.addSubview(cell.get());
        cells_.push_back(cell);
    }
    nearView_ = {};
}

void ImagePickerController::showEmptyMessage(View& grid)
{
    const std::string folder = album_.empty() ? PhotoLibrary::shared().folder() : album_;
    const Rect frame = inset(grid.bounds());
    // A folder the user may not read is not an empty one.
    const std::string problem = listingProblem(folder);
    const std::string text =
        problem.empty() ? "No pictures in\n" + folder : folder + "\ncannot be opened:\n" + problem + ".";
    emptyLabel_ = messageLabel(frame, text, kMarkColor);
    grid.addSubview(emptyLabel_.get());
}

void ImagePickerController::scrollViewDidScroll(ScrollView&)
{
    keepThumbnailsNearView();
}

ImagePickerController::CellRange ImagePickerController::cellsBetween(double top, double bottom) const
{
    // Row r covers kCellSpacing + r * pitch up to `cellSide_` below that.
    const double pitch = cellSide_ + kCellSpacing;
    const double firstRow = std::max(0.0, std::floor((top - kCellSpacing - cellSide_) / pitch) + 1);
    const double endRow = std::max(0.0, std::ceil((bottom - kCellSpacing) / pitch));
    const auto picture = [&](double row) {
        const double position = std::min(row * kColumns, static_cast<double>(albums_.size() + cells_.size()));
        return static_cast<size_t>(std::max(0.0, position - static_cast<double>(albums_.size())));
    };
    return {picture(firstRow), std::max(picture(firstRow), picture(endRow))};
}

void ImagePickerController::keepThumbnailsNearView()
{
    const double top = grid_->contentOffset().y, screen = grid_->bounds().size.height;
    const CellRange near = cellsBetween(top - screen, top + 2 * screen);
    if (near == nearView_)
        return;
    for (size_t i = nearView_.first; i < nearView_.end; ++i) {
        if (!near.contains(i))
            releaseThumbnail(i);
    }
    nearView_ = near;
    const CellRange inView = cellsBetween(top, top + screen);
    for (size_t i = inView.first; i < inView.end; ++i)
        wantThumbnail(i);
    for (size_t i = inView.end; i < near.end; ++i)
        wantThumbnail(i);
    for (size_t i = inView.first; i-- > near.first;)
        wantThumbnail(i);
}

void ImagePickerController::wantThumbnail(size_t index)
{
    if (!errors_[index].empty())
        return;  // marked for good
    if (!loader_) {
        const int pixels = static_cast<int>(std::lround(cellSide_ * kThumbnailScale));
        loader_ = std::make_unique<ThumbnailLoader>(
            paths_, pixels,
            [this](size_t i, Image* thumbnail, const std::string& error) { showThumbnail(i, thumbnail, error); });
    }
    loader_->want(index);
}

void ImagePickerController::releaseThumbnail(size_t index)
{
    if (loader_)
        loader_->forget(index);
    cells_[index]->setImage(nullptr, kControlStateNormal);
}

void ImagePickerController::releaseThumbnails()
{
    loader_.reset();
    for (size_t i = nearView_.first; i < nearView_.end; ++i)
        cells_[i]->setImage(nullptr, kControlStateNormal);
    nearView_ = {};
}

// A file that cannot be decoded is marked, and a tap on it says why.
void ImagePickerController::showThumbnail(size_t index, Image* thumbnail, const std::string& error)
{
    Button& cell = *cells_[index];
    if (!thumbnail) {
        errors_[index] = error.empty() ? "it cannot be read" : error;
        cell.setBackgroundColor(kUnreadableColor);
        cell.titleLabel()->setFontWithName(Label::kDefaultFontName, kMarkFontSize);
        cell.setTitle("Unreadable", kControlStateNormal);
        return;
    }
    cell.setImage(thumbnail, kControlStateNormal);
}

void ImagePickerController::explainUnreadable(size_t index)
{
    LMRef<AlertController> alert = AlertController::alertControllerWithTitle(
        "Cannot Open Picture", fileName(paths_[index]) + " cannot be opened: " + errors_[index] + ".",
        AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, {}).get());
    presentViewController(alert.get(), true);
}

void ImagePickerController::loadCamera()
{
    View* root = view();
    const Rect bounds = root->bounds();
    root->addSubview(makeModalBar(bounds.size.width, "Camera", {}, {"Cancel", [this] { cancel(); }}).get());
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
        cameraPicture_ = LMRef<Image>(picture);
        cameraPreview_->setImage(picture);
        shutterButton_->setEnabled(true);
        return;
    }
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
    camera_.reset();
    delegate_->imagePickerControllerDidFinishPickingImage(*this, cameraPicture_.get());
}

void ImagePickerController::pickImageAtPath(const std::string& path)
{
    if (!delegate_)
        return;
    releaseThumbnails();
    LMRef<Image> image = Image::imageWithContentsOfFile(path, DecodeTarget{minimumImageLongSide_, 0});
    delegate_->imagePickerControllerDidFinishPickingImage(*this, image.get());
}

void ImagePickerController::cancel()
{
    camera_.reset();
    releaseThumbnails();
    if (delegate_)
        delegate_->imagePickerControllerDidCancel(*this);
}
