#include "ImagePickerController.h"

#include "PhotoLibrary.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

#include <cmath>

namespace {

constexpr Color kPlaceholderColor = ColorMake(0.85, 0.85, 0.87);
// Thumbnails carry this many pixels per point, so they stay sharp in a magnified window.
constexpr double kThumbnailScale = 2;

std::string& additionalFolderSetting()
{
    static std::string folder;
    return folder;
}

} // namespace

LMRef<ImagePickerController> ImagePickerController::imagePickerController()
{
    return lmInit(new ImagePickerController, [](ImagePickerController& picker) { return picker.init(); });
}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    return type == ImagePickerSourceType::PhotoLibrary || type == ImagePickerSourceType::SavedPhotosAlbum;
}

void ImagePickerController::setAdditionalFolder(std::string folder)
{
    additionalFolderSetting() = std::move(folder);
}

std::string ImagePickerController::additionalFolder()
{
    return additionalFolderSetting();
}

std::vector<std::string> ImagePickerController::availableImagePaths() const
{
    std::vector<std::string> paths = PhotoLibrary::shared().imagePaths();
    if (!additionalFolder().empty()) {
        const std::vector<std::string> more = pictureFilesIn(additionalFolder());
        paths.insert(paths.end(), more.begin(), more.end());
    }
    return paths;
}

void ImagePickerController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(Color::white());
    const Rect bounds = root->bounds();
    root->addSubview(makeModalBar(bounds.size.width, "Photos", {}, {"Cancel", [this] { cancel(); }}).get());
    LMRef<ScrollView> grid = ScrollView::scrollViewWithFrame(
        RectMake(0, kBarHeight, bounds.size.width, bounds.size.height - kBarHeight));
    addCells(*grid, bounds.size.width);
    root->addSubview(grid.get());
}

void ImagePickerController::addCells(View& grid, double width)
{
    paths_ = availableImagePaths();
    const double side = (width - (kColumns + 1) * kCellSpacing) / kColumns;
    cells_.clear();
    for (size_t i = 0; i < paths_.size(); ++i) {
        const double column = static_cast<double>(i % kColumns), row = static_cast<double>(i / kColumns);
        LMRef<Button> cell = Button::buttonWithType(ButtonType::Custom);
        cell->setFrame(RectMake(kCellSpacing + column * (side + kCellSpacing), kCellSpacing + row * (side + kCellSpacing),
                                side, side));
        cell->setBackgroundColor(kPlaceholderColor);
        cell->imageView()->setContentMode(ViewContentMode::ScaleAspectFill);
        cell->setTag(static_cast<int64_t>(i));
        cell->addAction([this](Control* sender) { pickImageAtPath(paths_[static_cast<size_t>(sender->tag())]); },
                        kControlEventTouchUpInside);
        grid.addSubview(cell.get());
        cells_.push_back(cell);
    }
    const double rows = std::ceil(static_cast<double>(paths_.size()) / kColumns);
    static_cast<ScrollView&>(grid).setContentSize({width, kCellSpacing + rows * (side + kCellSpacing)});
    const int pixels = static_cast<int>(std::lround(side * kThumbnailScale));
    loader_ = std::make_unique<ThumbnailLoader>(paths_, pixels,
                                                [this](size_t index, Image* thumbnail) { showThumbnail(index, thumbnail); });
}

// A file that cannot be decoded keeps its empty cell, which no longer takes taps.
void ImagePickerController::showThumbnail(size_t index, Image* thumbnail)
{
    Button& cell = *cells_[index];
    if (!thumbnail) {
        cell.setEnabled(false);
        return;
    }
    cell.setImage(thumbnail, kControlStateNormal);
}

void ImagePickerController::pickImageAtPath(const std::string& path)
{
    if (!delegate_)
        return;
    LMRef<Image> image = Image::imageWithContentsOfFile(path);
    delegate_->imagePickerControllerDidFinishPickingImage(*this, image.get());
}

void ImagePickerController::cancel()
{
    if (delegate_)
        delegate_->imagePickerControllerDidCancel(*this);
}
