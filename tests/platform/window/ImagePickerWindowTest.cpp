/*
 * Drives the image picker in a real SDL window on an X server. The photo library folder is filled
 * with three solid-colour PNGs and a corrupt file, a picker is presented full-screen over a root
 * controller, and the tests click, press Escape and sample screenshots. Thumbnails arrive over
 * later turns of the main loop, so tests turn it until the cells they check show an image or an
 * error, then lay out and draw before reading pixels. Picked records the delegate's call-backs,
 * and its cancel handler dismisses the picker. TearDown dismisses whatever the root presented and
 * drains the loop so the next test starts clean.
 */
#include "SyntheticInput.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "XServer.h"

#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"
#include "services/CaptureSource.h"
#include "services/ImagePickerController.h"
#include "services/PhotoLibrary.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/PresentationRegistry.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

// The leak checker is off for this whole program (see SDLDisplayTest).

namespace {

using Pixel = FrameImage::Pixel;

// The picker's view is laid out for the screen, as the window is.
const Size kCanvas = DeviceProfile::current().screenBounds().size;

using synthetic::click;

void writeSolidPng(const std::string& path, int width, int height, Pixel colour)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), {colour.r, colour.g, colour.b, colour.a});
    // The row stride is width x 4 bytes, and the fourth byte of each pixel is skipped rather than
    // used as alpha.
    LMRef<Image> image = Image::imageWithPixels(width, height, 8, 32, static_cast<size_t>(width) * 4, ColorModel::RGB,
                                                kImageAlphaNoneSkipLast, std::move(bytes));
    // A failed ASSERT in a helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(image && image->writePNGToFile(path));
}

Point centre(const View& view)
{
    // Converting to nullptr gives window coordinates. These serve both as the click position and
    // as the point sampled in a screenshot.
    const Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {RectGetMidX(frame), RectGetMidY(frame)};
}

Pixel at(const FrameImage& shot, Point point)
{
    // Screenshot rows are stored bottom first, so y is flipped. On a shot 480 rows high, y 10
    // reads row 469.
    return shot.pixel(static_cast<int>(point.x), shot.height - 1 - static_cast<int>(point.y));
}

class Picked final : public ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingImage(ImagePickerController&, Image* image) override
    {
        ++count;
        // Keeps a reference to the picked image so the tests can read its size and pixels after
        // the call.
        picked = LMRef<Image>(image);
    }
    // Goes, as its presenter would have it.
    void imagePickerControllerDidCancel(ImagePickerController& picker) override
    {
        ++cancels;
        picker.dismissViewController(false);
    }

    int count = 0;
    int cancels = 0;
    LMRef<Image> picked;
};

// The photo library holds a red, a blue and a green picture and a corrupt one. The picker is
// shown full-screen in a window.
class ImagePickerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both skips happen before anything is created. root_ stays null, which is why TearDown
        // checks it.
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("picker", kCanvas, 1);
        if (!display_)
            GTEST_SKIP() << "no window on display " << std::getenv("DISPLAY");
        writeSolidPng(library_.file("a.png"), 60, 40, kRed);
        // This file does not decode as a picture. Pictures are listed in name order, so it is at
        // index 1 between a.png and c.png.
        library_.write("b.jpg", "\xFF\xD8\xFF\xE0 not a picture after all");
        writeSolidPng(library_.file("c.png"), 30, 50, kBlue);
        writeSolidPng(library_.file("d.png"), 20, 20, kGreen);
        PhotoLibrary::shared().setFolder(library_.path());

        window_ = Window::windowWithFrame({PointZero, kCanvas});
        root_ = ViewController::viewController();
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
        display_->setRootWindow(window_.get());
        picker_ = ImagePickerController::imagePickerController();
        picker_->setDelegate(&delegate_);
        // Presented without animation, so the picker is on screen without waiting for a
        // transition.
        root_->presentViewController(picker_.get(), false);
        waitForThumbnails();
    }

    // The picker goes with whatever it presented (an alert is held by the presentation registry
    // while on screen), so that the next test of the program meets none of it.
    void TearDown() override
    {
        if (root_)
            root_->dismissViewController(false);
        RunLoop::main()->runUntilIdle();
        // The library folder is reset so later tests in the program do not list this temporary
        // folder.
        PhotoLibrary::shared().setFolder({});
    }

    // Turns the loop until `done` answers true (see runMainUntil), then draws; answers `done`.
    bool turnUntil(const std::function<bool()>& done)
    {
        runMainUntil(done);
        window_->layoutIfNeeded();
        display_->update();
        // done is asked again after drawing, because runMainUntil may stop before it answers true.
        return done();
    }

    // Turns the loop until every picture (all near the view) has its thumbnail or has given up on it.
    void waitForThumbnails()
    {
        turnUntil([&] {
            for (size_t i = 0; i < picker_->pictureCount(); ++i) {
                if (picker_->cellError(i).empty() && !shows(i))
                    return false;
            }
            return true;
        });
    }

    bool shows(size_t index) const
    {
        // A cell may be null, which counts as not showing.
        return picker_->cell(index) && picker_->cell(index)->imageForState(kControlStateNormal) != nullptr;
    }

    static constexpr Pixel kRed{220, 0, 0, 255};
    static constexpr Pixel kBlue{0, 0, 200, 255};
    static constexpr Pixel kGreen{0, 180, 0, 255};

    TempFolder library_;
    Picked delegate_;
    LMRef<SDLDisplay> display_;
    LMRef<Window> window_;
    LMRef<ViewController> root_;
    LMRef<ImagePickerController> picker_;
};

TEST_F(ImagePickerWindowTest, TheGridShowsAThumbnailOfEveryPictureAndMarksACorruptFile)
{
    ASSERT_EQ(picker_->pictureCount(), 4u);
    // This is b.jpg, which the picker flags with an error instead of a thumbnail.
    EXPECT_FALSE(picker_->cellError(1).empty()) << "the corrupt file";
    const FrameImage shot = display_->screenshot();
    EXPECT_EQ(at(shot, centre(*picker_->cell(0))), kRed);
    EXPECT_EQ(at(shot, centre(*picker_->cell(2))), kBlue);
    EXPECT_EQ(at(shot, centre(*picker_->cell(3))), kGreen);
    const Rect corrupt = picker_->cell(1)->convertRectToView(picker_->cell(1)->bounds(), nullptr);
    const Pixel mark = at(shot, {corrupt.origin.x + 3, corrupt.origin.y + 3});
    EXPECT_GT(mark.r, mark.g + 20) << "a reddish tile, unlike the grey of one still loading";
}

TEST_F(ImagePickerWindowTest, AClickPicksThatPictureAndOnTheCorruptOneSaysWhy)
{
    ASSERT_EQ(picker_->pictureCount(), 4u);
    // Picks c.png, the 30 x 50 blue picture.
    click(centre(*picker_->cell(2)));
    display_->update();
    ASSERT_EQ(delegate_.count, 1);
    ASSERT_TRUE(delegate_.picked);
    EXPECT_EQ(delegate_.picked->pixelWidth(), 30) << "the whole picture, not its thumbnail";
    EXPECT_EQ(delegate_.picked->pixelHeight(), 50);
    const PixelRGBA pixel = delegate_.picked->pixelAt(5, 5);
    EXPECT_EQ(pixel.b, kBlue.b);

    click(centre(*picker_->cell(1)));
    display_->update();
    // A click on the corrupt cell does not reach the delegate. The picker presents an alert over
    // itself instead.
    EXPECT_EQ(delegate_.count, 1);
    auto* alert = dynamic_cast<AlertController*>(picker_->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Cannot Open Picture");
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the file name and the reason prefix.
    EXPECT_EQ(alert->message().rfind("b.jpg cannot be opened: ", 0), 0u) << alert->message();

    // Its only button is OK, which Escape chooses; the picker under it stays.
    synthetic::pressKey(SDLK_ESCAPE);
    display_->update();
    EXPECT_FALSE(picker_->presentedViewController());
    EXPECT_EQ(delegate_.cancels, 0);
    EXPECT_EQ(root_->presentedViewController(), picker_.get());
}

TEST_F(ImagePickerWindowTest, ASubFolderIsAnAlbumThatOpensWithAClick)
{
    std::filesystem::create_directories(library_.file("Holiday"));
    writeSolidPng(library_.file("Holiday/e.png"), 40, 40, kGreen);
    // Reopening the library root makes the picker list the new sub-folder as an album.
    picker_->openAlbum("");
    waitForThumbnails();
    ASSERT_EQ(picker_->albumCount(), 1u);
    click(centre(*picker_->albumCell(0)));
    display_->update();
    // album() holds the full folder path, not just the name shown on the cell.
    EXPECT_EQ(picker_->album(), library_.file("Holiday"));
    waitForThumbnails();
    ASSERT_EQ(picker_->pictureCount(), 1u);
    EXPECT_EQ(at(display_->screenshot(), centre(*picker_->cell(0))), kGreen);
}

// An alert shown over the picker from elsewhere (not a screen the picker presents) takes the
// Escape: it is answered and the picker stays.
TEST_F(ImagePickerWindowTest, AnAlertOverThePickerTakesTheEscape)
{
    // The alert is shown by itself rather than presented by the picker, and the presentation
    // registry holds it while it is on screen.
    AlertView::alertView("Low on Space", "", nullptr, "Cancel", {"Free Space"})->show();
    display_->update();
    ASSERT_NE(PresentationRegistry::shared().top(), nullptr);
    synthetic::pressKey(SDLK_ESCAPE);
    display_->update();
    // Escape answers the alert, which leaves the registry. The picker gets no cancel and stays
    // presented.
    EXPECT_EQ(PresentationRegistry::shared().top(), nullptr);
    EXPECT_EQ(delegate_.cancels, 0);
    EXPECT_EQ(root_->presentedViewController(), picker_.get());
}

// Stands in for a camera that sees a green scene.
class GreenScene final : public CaptureSource {
public:
    LMRef<Image> capturePicture(std::string&) override
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 64 * 48; ++i)
            pixels.insert(pixels.end(), {0, 180, 0});
        // A 64 x 48 RGB image with no alpha, each pixel the same as kGreen. The error string is
        // left untouched.
        return Image::imageWithPixels(64, 48, 8, 24, 64 * 3, ColorModel::RGB, kImageAlphaNone, std::move(pixels));
    }
};

TEST_F(ImagePickerWindowTest, TheCameraShowsWhatItSeesAndItsButtonTakesThePicture)
{
    // The factory is installed before the camera picker is presented. It is cleared once the
    // shutter is enabled, so no later test in the program meets this source.
    setCaptureSourceFactory([](std::string&) { return std::make_unique<GreenScene>(); });
    // The library picker must go first, because the root refuses to present over a screen it
    // already presents.
    root_->dismissViewController(false);
    LMRef<ImagePickerController> camera = ImagePickerController::imagePickerController();
    camera->setSourceType(ImagePickerSourceType::Camera);
    camera->setDelegate(&delegate_);
    root_->presentViewController(camera.get(), false);
    runMainUntil([&] { return camera->shutterButton()->isEnabled(); });
    setCaptureSourceFactory({});
    ASSERT_TRUE(camera->shutterButton()->isEnabled());
    window_->layoutIfNeeded();
    display_->update();
    EXPECT_EQ(at(display_->screenshot(), centre(*camera->cameraPreview())), kGreen);

    click(centre(*camera->shutterButton()));
    display_->update();
    ASSERT_EQ(delegate_.count, 1);
    ASSERT_TRUE(delegate_.picked);
    EXPECT_EQ(delegate_.picked->pixelWidth(), 64);
    // The picked image reads back with alpha 255 even though the source had no alpha channel.
    EXPECT_EQ(delegate_.picked->pixelAt(10, 10), (PixelRGBA{0, 180, 0, 255}));
}

// Escape cancels as the bar's Cancel button does, on the albums list and in an album: the
// delegate hears it once, the thumbnails go, and so does the picker.
TEST_F(ImagePickerWindowTest, TheBarsCancelButtonAndEscapeCancelTheAlbumsListAndAnAlbum)
{
    std::filesystem::create_directories(library_.file("Holiday"));
    writeSolidPng(library_.file("Holiday/e.png"), 40, 40, kGreen);
    struct Row {
        const char* album;
        bool escape;
    };
    // Covers Cancel and Escape, each on the albums list and inside the Holiday album. Each cancel
    // dismisses the picker, so every row presents it again if needed.
    for (const Row row : {Row{"", false}, Row{"", true}, Row{"Holiday", false}, Row{"Holiday", true}}) {
        SCOPED_TRACE(std::string(row.escape ? "Escape" : "Cancel") + " in '" + row.album + "'");
        if (!root_->presentedViewController())
            root_->presentViewController(picker_.get(), false);
        picker_->openAlbum(*row.album ? library_.file(row.album) : std::string());
        waitForThumbnails();
        // The library root lists Holiday as its one album. The Holiday album itself holds no
        // sub-folders.
        ASSERT_EQ(picker_->albumCount(), *row.album ? 0u : 1u);
        ASSERT_TRUE(shows(0));
        // Reset for each row so every check counts exactly one cancel.
        delegate_.cancels = 0;

        if (row.escape)
            synthetic::pressKey(SDLK_ESCAPE);
        else
            click({kCanvas.width - 20, ImagePickerController::kBarHeight / 2});
        display_->update();
        EXPECT_EQ(delegate_.cancels, 1);
        EXPECT_EQ(delegate_.count, 0);
        EXPECT_FALSE(shows(0)) << "its thumbnails go";
        RunLoop::main()->runUntilIdle();
        // As with any non-animated dismissal, the view leaves only once the loop has turned.
        EXPECT_EQ(picker_->view()->superview(), nullptr);
    }
}

TEST_F(ImagePickerWindowTest, ThumbnailsFarFromViewGoAndComeBackAndCancelLetsThemAllGo)
{
    for (int i = 100; i < 300; ++i)
        writeSolidPng(library_.file("many" + std::to_string(i) + ".png"), 8, 8, kGreen);
    picker_->openAlbum("");
    // 200 extra files plus the four from SetUp.
    ASSERT_EQ(picker_->pictureCount(), 204u);
    const size_t last = picker_->pictureCount() - 1;
    ScrollView& grid = *picker_->grid();
    // Without this margin the first and last rows might both be near the view, and the checks on
    // far cells would prove nothing.
    ASSERT_GT(grid.contentSize().height, 4 * grid.bounds().size.height) << "the last row must be far from the first";
    ASSERT_TRUE(turnUntil([&] { return shows(0); }));
    EXPECT_FALSE(shows(last)) << "more than a screen below the view";

    // The largest offset is the content height minus the visible height, which brings the last row
    // into view.
    grid.setContentOffset({0, grid.contentSize().height - grid.bounds().size.height});
    ASSERT_TRUE(turnUntil([&] { return shows(last); }));
    EXPECT_FALSE(shows(0)) << "scrolled far out of view";
    EXPECT_EQ(at(display_->screenshot(), centre(*picker_->cell(last))), kGreen);

    grid.setContentOffset(PointZero);
    ASSERT_TRUE(turnUntil([&] { return shows(0); }));
    EXPECT_FALSE(shows(last));
    // Cell 0 is a.png, so red shows again once its thumbnail comes back.
    EXPECT_EQ(at(display_->screenshot(), centre(*picker_->cell(0))), kRed);

    click({kCanvas.width - 20, ImagePickerController::kBarHeight / 2});
    display_->update();
    EXPECT_EQ(delegate_.cancels, 1);
    RunLoop::main()->runUntilIdle();  // thumbnails made before Cancel but not yet delivered are dropped
    for (size_t i = 0; i < picker_->pictureCount(); ++i)
        EXPECT_FALSE(shows(i)) << i;
}

TEST_F(ImagePickerWindowTest, ClosingThePickerWhileThumbnailsAreMadeDropsTheRest)
{
    for (int i = 0; i < 40; ++i)
        writeSolidPng(library_.file("many" + std::to_string(i) + ".png"), 400, 400, kGreen);
    LMRef<ImagePickerController> other = ImagePickerController::imagePickerController();
    ASSERT_NE(other->view(), nullptr);
    // This second picker is never presented. Asking for its view lists the folder, which holds 40
    // files plus the four from SetUp, and starts making thumbnails.
    EXPECT_EQ(other->pictureCount(), 44u);
    other = nullptr;
    // The test has no check after this. It passes if draining the loop after the picker is
    // released causes no failure.
    RunLoop::main()->runUntilIdle();  // deliveries already posted find the picker gone
}

} // namespace
