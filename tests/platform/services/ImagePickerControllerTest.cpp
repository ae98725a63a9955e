#include "services/ImagePickerController.h"
#include "services/PhotoLibrary.h"

#include "TempFolder.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class RecordingPickerDelegate final : public ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingImage(ImagePickerController&, Image* image) override
    {
        ++picks;
        picked = LMRef<Image>(image);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }

    int picks = 0;
    int cancels = 0;
    LMRef<Image> picked;
};

class ImagePickerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PhotoLibrary::shared().setFolder(folder_.path());
        picker_ = ImagePickerController::imagePickerController();
        picker_->setDelegate(&delegate_);
    }
    void TearDown() override { PhotoLibrary::shared().setFolder(""); }

    // A 4 x 2 JPEG whose EXIF block turns it by `orientation`.
    void writeJpeg(const std::string& name, uint16_t orientation)
    {
        LMRef<Image> image = Image::imageWithPixels(4, 2, 8, 32, 16, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                    std::vector<uint8_t>(4 * 2 * 4, 128));
        const fixtures::Bytes jpeg = fixtures::withExifOrientation(image->jpegRepresentation(0.9), orientation);
        folder_.write(name, std::string(jpeg.begin(), jpeg.end()));
    }

    TempFolder folder_;
    RecordingPickerDelegate delegate_;
    LMRef<ImagePickerController> picker_;
};

TEST_F(ImagePickerControllerTest, OnlyThePhotoLibraryIsAvailable)
{
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
}

TEST_F(ImagePickerControllerTest, APickedFileArrivesDecodedWithItsOrientation)
{
    writeJpeg("portrait.jpg", 6);  // EXIF 6: turned clockwise, the platform's "right"
    folder_.write("notes.txt", "not a picture");
    ASSERT_EQ(picker_->availableImagePaths(), std::vector<std::string>{folder_.file("portrait.jpg")});

    picker_->pickImageAtPath(picker_->availableImagePaths()[0]);

    ASSERT_EQ(delegate_.picks, 1);
    ASSERT_TRUE(delegate_.picked);
    EXPECT_EQ(delegate_.picked->orientation(), kImageOrientationRight);
    EXPECT_EQ(delegate_.picked->pixelWidth(), 4);
    EXPECT_EQ(delegate_.picked->size().width, 2);  // shown upright: width and height swap
}

TEST_F(ImagePickerControllerTest, AFileThatIsNoPictureArrivesAsNoImage)
{
    folder_.write("broken.png", "\x89PNG but nothing else");
    CaptureLog log;
    picker_->pickImageAtPath(folder_.file("broken.png"));
    EXPECT_EQ(delegate_.picks, 1);
    EXPECT_FALSE(delegate_.picked);
}

TEST_F(ImagePickerControllerTest, CancelTellsTheDelegateAndNoDelegateIsFine)
{
    picker_->cancel();
    EXPECT_EQ(delegate_.cancels, 1);
    picker_->setDelegate(nullptr);
    picker_->cancel();
    picker_->pickImageAtPath(folder_.file("missing.png"));
    EXPECT_EQ(delegate_.picks, 0);
}

} // namespace
