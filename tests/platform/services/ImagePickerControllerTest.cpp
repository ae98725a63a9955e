/*
 * Checks ImagePickerController over a PhotoLibrary folder that SetUp points at a temporary folder,
 * with RecordingPickerDelegate counting picks and cancels. The tests cover which sources are
 * available and a camera that fails to open, albums made from subfolders, the thumbnail grid that
 * keeps cells only near the view, thumbnails let go and fetched again, messages for folders that
 * are empty or cannot be listed, and picked images reduced in size, turned by EXIF, or not
 * decodable. Thumbnails, read errors and camera errors arrive later on the main loop, so checks on
 * them turn it with runMainUntil.
 */
#include "services/ImagePickerController.h"
#include "foundation/RunLoop.h"
#include "services/CaptureSource.h"
#include "services/PhotoLibrary.h"
#include "services/V4L2Camera.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include "TempFolder.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Counts delegate calls and keeps the last image passed to a pick, which is null when a file could
// not be decoded.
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
        // Set before the picker is made, so its first listing reads the temporary folder.
        PhotoLibrary::shared().setFolder(folder_.path());
        picker_ = ImagePickerController::imagePickerController();
        picker_->setDelegate(&delegate_);
    }
    // Cleared because the shared library would otherwise still name the folder removed along with
    // folder_.
    void TearDown() override { PhotoLibrary::shared().setFolder(""); }

    // A 4 x 2 JPEG whose EXIF block turns it by `orientation`.
    void writeJpeg(const std::string& name, uint16_t orientation)
    {
        // 4 by 2 pixels with 8 bits per component, 32 per pixel and 16 bytes per row (4 × 4),
        // filled from 32 bytes of mid-gray.
        LMRef<Image> image = Image::imageWithPixels(4, 2, 8, 32, 16, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                                    std::vector<uint8_t>(4 * 2 * 4, 128));
        const fixtures::Bytes jpeg = fixtures::withExifOrientation(image->jpegRepresentation(0.9), orientation);
        folder_.write(name, std::string(jpeg.begin(), jpeg.end()));
    }

    TempFolder folder_;
    RecordingPickerDelegate delegate_;
    LMRef<ImagePickerController> picker_;
};

TEST_F(ImagePickerControllerTest, TheCameraIsAvailableOnlyWhereThereIsOne)
{
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    // Without a factory, the camera is offered only if a capture device exists; once any factory
    // is set, it is offered even though this one fails.
    EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera),
              !V4L2Camera::captureDevices().empty());
    setCaptureSourceFactory([](std::string& error) {
        error = "unplugged";
        return std::unique_ptr<CaptureSource>();
    });
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));

    // A camera that does not open says why on the camera screen and takes no picture.
    picker_->setSourceType(ImagePickerSourceType::Camera);
    ASSERT_TRUE(picker_->view());
    // The error reaches the camera screen on a later turn of the main loop.
    runMainUntil([&] { return !picker_->cameraError().empty(); });
    // Cleared so that later tests use the real capture devices again.
    setCaptureSourceFactory({});
    EXPECT_EQ(picker_->cameraError(), "The camera cannot be used: unplugged.");
    EXPECT_FALSE(picker_->shutterButton()->isEnabled());
    // With the shutter disabled, taking a picture reaches no delegate.
    picker_->takePicture();
    EXPECT_EQ(delegate_.picks, 0);
}

TEST_F(ImagePickerControllerTest, SubFoldersAreAlbumsAndAnEmptyOneSaysSo)
{
    writeJpeg("top.jpg", 1);
    std::filesystem::create_directories(folder_.file("Holiday/Beach"));
    std::filesystem::create_directories(folder_.file(".cache"));
    std::filesystem::create_directories(folder_.file("Empty"));
    writeJpeg("Holiday/sea.jpg", 1);
    // Entries whose type cannot be read are left out; the rest is still listed.
    std::filesystem::create_symlink("loop.jpg", folder_.file("loop.jpg"));
    std::filesystem::create_symlink("missing", folder_.file("Gone"));
    ASSERT_TRUE(picker_->view());
    // Albums come back as full paths, Empty before Holiday; .cache, the dangling Gone link and the
    // nested Beach are not listed here, and loop.jpg, a link to itself, is no picture, leaving
    // top.jpg as the one picture.
    EXPECT_EQ(picker_->availableAlbums(), (std::vector<std::string>{folder_.file("Empty"), folder_.file("Holiday")}));
    EXPECT_EQ(picker_->albumCount(), 2u);
    EXPECT_EQ(picker_->pictureCount(), 1u);
    EXPECT_FALSE(picker_->emptyLabel());

    // Tapping album cell 1, Holiday, opens it; inside, its subfolder Beach becomes the one album.
    picker_->albumCell(1)->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(picker_->album(), folder_.file("Holiday"));
    EXPECT_EQ(picker_->availableImagePaths(), std::vector<std::string>{folder_.file("Holiday/sea.jpg")});
    EXPECT_EQ(picker_->albumCount(), 1u) << "Beach";
    // A tap on a cell picks that picture at once, with no loop turn needed.
    picker_->cell(0)->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(delegate_.picks, 1);

    picker_->openAlbum(folder_.file("Empty"));
    ASSERT_TRUE(picker_->emptyLabel());
    EXPECT_EQ(picker_->emptyLabel()->text(), "No pictures in\n" + folder_.file("Empty"));
    // An empty path returns to the library's top folder, with top.jpg again.
    picker_->openAlbum("");
    EXPECT_EQ(picker_->pictureCount(), 1u);
}

// Scrolled down a screen, the thumbnails now just above the view stay, so a small scroll back
// shows them at once.
TEST_F(ImagePickerControllerTest, ThumbnailsJustAboveTheViewStayWhenTheGridScrollsOn)
{
    // Names p100 to p179 all have three digits, so their order by name matches their order by
    // number.
    for (int i = 0; i < 80; ++i)
        writeJpeg("p" + std::to_string(100 + i) + ".jpg", 1);
    ASSERT_TRUE(picker_->view());
    ASSERT_EQ(picker_->pictureCount(), 80u);
    ScrollView& grid = *picker_->grid();
    const double screen = grid.bounds().size.height;
    ASSERT_GT(grid.contentSize().height, 2 * screen);
    std::vector<size_t> firstScreen;
    // Collects the cells lying wholly inside the first screen.
    for (size_t i = 0; picker_->cell(i) && RectGetMaxY(picker_->cell(i)->frame()) <= screen; ++i)
        firstScreen.push_back(i);
    ASSERT_FALSE(firstScreen.empty());
    const auto shows = [&](size_t i) {
        return picker_->cell(i) && picker_->cell(i)->imageForState(kControlStateNormal) != nullptr;
    };
    ASSERT_TRUE(runMainUntil([&] { return std::all_of(firstScreen.begin(), firstScreen.end(), shows); }));

    // Scrolled exactly one screen, the first screen lies just above the view, inside the screen
    // kept around it.
    grid.setContentOffset({0, screen});
    for (size_t i : firstScreen)
        EXPECT_TRUE(shows(i)) << i;
}

// The grid holds cells for what is in view and a screen around it, used again as it scrolls, so
// a huge folder costs no more cells than a small one.
TEST_F(ImagePickerControllerTest, AFolderOfManyPicturesHasCellsOnlyNearTheView)
{
    constexpr size_t kPictures = 20000;
    for (size_t i = 0; i < kPictures; ++i)
        folder_.write("p" + std::to_string(100000 + i) + ".jpg", "");  // empty: each is unreadable
    CaptureLog log;
    ASSERT_TRUE(picker_->view());
    ASSERT_EQ(picker_->pictureCount(), kPictures);
    ScrollView& grid = *picker_->grid();
    const double screen = grid.bounds().size.height;
    // One row's height plus the gap below it: the distance from one row to the next.
    const double pitch = picker_->cell(0)->frame().size.height + ImagePickerController::kCellSpacing;
    // Three screens of rows, and a row cut at each edge.
    const size_t nearRows = static_cast<size_t>(std::ceil(3 * screen / pitch)) + 2;
    const size_t mostCells = nearRows * ImagePickerController::kColumns;
    const auto checkCellsNear = [&](double top) {
        SCOPED_TRACE(top);
        grid.setContentOffset({0, top});
        EXPECT_LE(grid.subviews().size(), mostCells + 2) << "the cells, and the scroll bars at most";
        // The first cell of the row under the middle of the view: with top 0, screen 600 and pitch
        // 100, row 3, so index 3 × kColumns.
        const size_t inView = static_cast<size_t>((top + screen / 2) / pitch) * ImagePickerController::kColumns;
        ASSERT_TRUE(picker_->cell(inView));
        // A reused cell must carry the index of the picture it now shows.
        EXPECT_EQ(picker_->cell(inView)->tag(), static_cast<int64_t>(inView)) << "placed where it shows";
        EXPECT_FALSE(picker_->cell(inView + mostCells));
        // The empty files fail to decode, and the error reaches the cell later on the main loop.
        ASSERT_TRUE(runMainUntil([&] { return !picker_->cellError(inView).empty(); }));
        EXPECT_EQ(picker_->cell(inView)->titleForState(kControlStateNormal), "Unreadable");
    };
    checkCellsNear(0);
    // Cell 0's failure must be recorded before it scrolls away, for the scroll back below to show
    // it without reading the file again.
    ASSERT_TRUE(runMainUntil([&] { return !picker_->cellError(0).empty(); }));
    checkCellsNear(grid.contentSize().height / 2);
    checkCellsNear(grid.contentSize().height - screen);
    // At the bottom, cell 0 lies far more than a screen above the view, so it was let go.
    EXPECT_FALSE(picker_->cell(0)) << "far out of view";

    // Scrolled back, a picture found unreadable is marked again at once: it is not read again.
    grid.setContentOffset(PointZero);
    ASSERT_TRUE(picker_->cell(0));
    EXPECT_EQ(picker_->cell(0)->titleForState(kControlStateNormal), "Unreadable");

    // A row is kept while it meets the screen above the view: with that screen's top edge in the
    // gap below row 2, the row goes; a point inside it, the row stays.
    const double rowTwoBottom = ImagePickerController::kCellSpacing + 2 * pitch + picker_->cell(0)->frame().size.height;
    for (const auto& [edge, rowTwoKept] : {std::pair{rowTwoBottom + 1, false}, std::pair{rowTwoBottom - 1, true}}) {
        SCOPED_TRACE(edge);
        // An offset of edge + screen puts the top of the screen above the view exactly at edge.
        grid.setContentOffset({0, edge + screen});
        EXPECT_EQ(picker_->cell(2 * ImagePickerController::kColumns) != nullptr, rowTwoKept);
        // Row 3 lies below that edge in both cases, so it is kept in both.
        EXPECT_TRUE(picker_->cell(3 * ImagePickerController::kColumns));
    }
}

// After a pick or Cancel let the thumbnails go, a picker still on screen asks for them again as
// its grid scrolls, even where the same cells stay.
TEST_F(ImagePickerControllerTest, ThumbnailsLetGoComeBackWhenTheGridScrolls)
{
    for (int i = 0; i < 3; ++i)
        writeJpeg("p" + std::to_string(i) + ".jpg", 1);
    ASSERT_TRUE(picker_->view());
    const auto allShown = [&] {
        for (size_t i = 0; i < picker_->pictureCount(); ++i) {
            if (!picker_->cell(i)->imageForState(kControlStateNormal))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(runMainUntil(allShown));
    // Cancelling lets the thumbnails go even though the picker is still on screen.
    picker_->cancel();
    EXPECT_FALSE(picker_->cell(0)->imageForState(kControlStateNormal));

    // A one-point scroll and back leaves the same cells in place, yet they must ask for their
    // thumbnails again.
    picker_->grid()->setContentOffset({0, 1});
    picker_->grid()->setContentOffset(PointZero);
    EXPECT_TRUE(runMainUntil(allShown));
}

TEST_F(ImagePickerControllerTest, AFolderThatCannotBeListedSaysWhyInsteadOfEmpty)
{
    writeJpeg("top.jpg", 1);
    // A path under a regular file, so listing it fails with "Not a directory" rather than finding
    // nothing.
    const std::string notAFolder = folder_.file("top.jpg") + "/Album";
    picker_->openAlbum(notAFolder);
    ASSERT_TRUE(picker_->view());
    ASSERT_TRUE(picker_->emptyLabel());
    EXPECT_EQ(picker_->emptyLabel()->text(), notAFolder + "\ncannot be opened:\nNot a directory.");

    // A pictures folder not made yet holds nothing: that is no problem.
    picker_->openAlbum(folder_.file("Unmade"));
    ASSERT_TRUE(picker_->emptyLabel());
    EXPECT_EQ(picker_->emptyLabel()->text(), "No pictures in\n" + folder_.file("Unmade"));
}

TEST_F(ImagePickerControllerTest, APictureLargerThanNeededArrivesAtReducedSize)
{
    // 2600 by 10 pixels at four bytes each, light gray.
    LMRef<Image> wide = Image::imageWithPixels(2600, 10, 8, 32, 2600 * 4, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                               std::vector<uint8_t>(2600 * 10 * 4, 200));
    ASSERT_TRUE(wide->writeJPEGToFile(folder_.file("wide.jpg"), 0.8));
    picker_->pickImageAtPath(folder_.file("wide.jpg"));
    ASSERT_TRUE(delegate_.picked);
    // With no minimum set, a pick is not reduced.
    EXPECT_EQ(delegate_.picked->pixelWidth(), 2600) << "full size unless asked";

    picker_->setMinimumImageLongSide(640);
    picker_->pickImageAtPath(folder_.file("wide.jpg"));
    ASSERT_TRUE(delegate_.picked);
    // 2600 / 4 = 650 still keeps at least 640 on the long side; halving again, to 325, would not.
    EXPECT_EQ(delegate_.picked->pixelWidth(), 650) << "a quarter still keeps 640";
}

TEST_F(ImagePickerControllerTest, APickedFileArrivesDecodedWithItsOrientation)
{
    writeJpeg("portrait.jpg", 6);  // EXIF 6: turned clockwise, the platform's "right"
    folder_.write("notes.txt", "not a picture");
    // notes.txt is not a picture, so it is not listed.
    ASSERT_EQ(picker_->availableImagePaths(), std::vector<std::string>{folder_.file("portrait.jpg")});

    picker_->pickImageAtPath(picker_->availableImagePaths()[0]);

    ASSERT_EQ(delegate_.picks, 1);
    ASSERT_TRUE(delegate_.picked);
    EXPECT_EQ(delegate_.picked->orientation(), kImageOrientationRight);
    // The pixels are stored as decoded, 4 wide; only the reported size is turned.
    EXPECT_EQ(delegate_.picked->pixelWidth(), 4);
    EXPECT_EQ(delegate_.picked->size().width, 2);  // shown upright: width and height swap
}

TEST_F(ImagePickerControllerTest, AFileThatIsNoPictureArrivesAsNoImageAndTheLogNamesIt)
{
    // The file starts like a PNG but holds no image after that.
    folder_.write("broken.png", "\x89PNG\r\n\x1a\n but nothing else");
    CaptureLog log;
    picker_->pickImageAtPath(folder_.file("broken.png"));
    // A file that cannot be decoded still reaches the delegate as a pick, with no image.
    EXPECT_EQ(delegate_.picks, 1);
    EXPECT_FALSE(delegate_.picked);
    EXPECT_TRUE(log.contains("Image: cannot decode " + folder_.file("broken.png") + ": "));
}

TEST_F(ImagePickerControllerTest, CancelTellsTheDelegateAndNoDelegateIsFine)
{
    picker_->cancel();
    EXPECT_EQ(delegate_.cancels, 1);
    // With the delegate removed, cancelling and picking a missing file call no one, so the counts
    // stay as they were.
    picker_->setDelegate(nullptr);
    picker_->cancel();
    picker_->pickImageAtPath(folder_.file("missing.png"));
    EXPECT_EQ(delegate_.picks, 0);
}

} // namespace
