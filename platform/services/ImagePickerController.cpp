#include "ImagePickerController.h"

#include "PhotoLibrary.h"

LMRef<ImagePickerController> ImagePickerController::imagePickerController()
{
    return lmInit(new ImagePickerController, [](ImagePickerController& picker) { return picker.init(); });
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    return type == ImagePickerSourceType::PhotoLibrary || type == ImagePickerSourceType::SavedPhotosAlbum;
}

std::vector<std::string> ImagePickerController::availableImagePaths() const
{
    return PhotoLibrary::shared().imagePaths();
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
