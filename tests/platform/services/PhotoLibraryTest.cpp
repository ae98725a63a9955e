#include "services/PhotoLibrary.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/FileSystem.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

LMRef<Image> twoByOne(uint8_t red)
{
    return Image::imageWithPixels(2, 1, 8, 32, 8, ColorModel::RGB, kImageAlphaNoneSkipLast,
                                  {red, 0, 0, 255, 0, 0, 200, 255});
}

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { PhotoLibrary::shared().setFolder(folder_.file("Pictures")); }
    void TearDown() override { PhotoLibrary::shared().setFolder(""); }

    // Saves through the asynchronous road and turns the main loop until the completion ran.
    std::optional<PlatformError> saveAndWait(LMRef<Image> image)
    {
        bool done = false;
        std::optional<PlatformError> result;
        std::string saved;
        PhotoLibrary::shared().writeImageToSavedPhotosAlbum(std::move(image), [&](const std::string& path, const auto& error) {
            done = true;
            saved = path;
            result = error;
        });
        EXPECT_FALSE(done) << "completed inline";
        RunLoop::main()->runUntilIdle();
        EXPECT_TRUE(done);
        EXPECT_EQ(!result, std::filesystem::is_regular_file(saved)) << saved;
        return result;
    }

    TempFolder folder_;
};

TEST_F(PhotoLibraryTest, SavesPNGsUnderNewNamesAfterTheHighestInUse)
{
    folder_.write("Pictures/IMG_0007.png", "an older picture");
    folder_.write("Pictures/holiday.JPG", "someone else's");

    const mode_t saved = ::umask(022);
    EXPECT_FALSE(saveAndWait(twoByOne(10)));
    ::umask(saved);
    EXPECT_FALSE(saveAndWait(twoByOne(20)));

    const std::string pictures = folder_.file("Pictures");
    EXPECT_EQ(PhotoLibrary::shared().imagePaths(),
              (std::vector<std::string>{pictures + "/IMG_0007.png", pictures + "/IMG_0008.png",
                                        pictures + "/IMG_0009.png", pictures + "/holiday.JPG"}));
    EXPECT_EQ(folder_.read("Pictures/IMG_0007.png"), "an older picture");
    struct stat info {};
    ASSERT_EQ(::stat((pictures + "/IMG_0008.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);  // what the user's umask gives, like any new picture
    LMRef<Image> first = Image::imageWithContentsOfFile(pictures + "/IMG_0008.png");
    LMRef<Image> second = Image::imageWithContentsOfFile(pictures + "/IMG_0009.png");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixelAt(0, 0), (PixelRGBA{10, 0, 0, 255}));
    EXPECT_EQ(second->pixelAt(0, 0), (PixelRGBA{20, 0, 0, 255}));
    EXPECT_EQ(second->pixelAt(1, 0), (PixelRGBA{0, 0, 200, 255}));
}

// Every kind of picture file the picker offers, in any case, and nothing else.
TEST_F(PhotoLibraryTest, PNGAndJPEGFilesArePictures)
{
    for (const char* name : {"a.png", "b.PNG", "c.jpg", "d.JPG", "e.jpeg", "f.JPEG", "g.Jpeg", "h.gif", "i.jpeg.txt", "jpeg"})
        folder_.write(std::string("Pictures/") + name, "x");
    const std::string pictures = folder_.file("Pictures");
    EXPECT_EQ(PhotoLibrary::shared().imagePaths(),
              (std::vector<std::string>{pictures + "/a.png", pictures + "/b.PNG", pictures + "/c.jpg", pictures + "/d.JPG",
                                        pictures + "/e.jpeg", pictures + "/f.JPEG", pictures + "/g.Jpeg"}));
}

TEST_F(PhotoLibraryTest, TheFirstSaveIntoAnEmptyFolderIsNumberOne)
{
    EXPECT_FALSE(saveAndWait(twoByOne(10)));
    EXPECT_EQ(PhotoLibrary::shared().imagePaths(), std::vector<std::string>{folder_.file("Pictures/IMG_0001.png")});
}

TEST_F(PhotoLibraryTest, SaversAtTheSameTimeNeverShareAName)
{
    constexpr int kThreads = 4, kPerThread = 10;
    LMRef<Image> image = twoByOne(1);
    const auto save = [&] {
        for (int i = 0; i < kPerThread; ++i) {
            std::optional<PlatformError> error;
            EXPECT_FALSE(PhotoLibrary::shared().saveImage(image.get(), error).empty());
        }
    };
    std::vector<std::thread> savers;
    for (int i = 0; i < kThreads; ++i)
        savers.emplace_back(save);
    for (auto& saver : savers)
        saver.join();

    const std::vector<std::string> paths = PhotoLibrary::shared().imagePaths();
    EXPECT_EQ(paths.size(), size_t(kThreads * kPerThread));
    for (const auto& path : paths)
        EXPECT_TRUE(Image::imageWithContentsOfFile(path)) << path;
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"Pictures"});  // nothing else left beside
}

TEST_F(PhotoLibraryTest, AKillAtAnyMomentOfASaveLeavesNoPictureOrAWholeOne)
{
    // Big enough that writing and flushing take a while, so many kills land inside a save.
    std::vector<uint8_t> pixels(512 * 512 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    LMRef<Image> image = Image::imageWithPixels(512, 512, 8, 32, 2048, ColorModel::RGB, kImageAlphaNoneSkipLast, pixels);
    const std::vector<uint8_t> png = image->pngRepresentation();
    const std::string whole(png.begin(), png.end());
    const std::string pictures = folder_.file("Pictures");
    ASSERT_TRUE(makeDirectories(pictures));

    // The kills are spread over three saves' time as this machine takes them now (a sanitizer
    // build on a busy machine is many times slower), so some land in each step of a save and
    // some after whole ones. The timing save's picture is taken away again.
    const auto timed = std::chrono::steady_clock::now();
    std::optional<PlatformError> timingError;
    PhotoLibrary::shared().saveImage(image.get(), timingError);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed);
    ASSERT_FALSE(timingError);
    for (const std::string& path : PhotoLibrary::shared().imagePaths())
        std::filesystem::remove(path);
    const auto killSavingAfter = [&](std::chrono::microseconds delay) {
        EXPECT_TRUE(killDuring(delay, [&] {
            for (;;) {
                std::optional<PlatformError> error;
                PhotoLibrary::shared().saveImage(image.get(), error);
            }
        }));
        for (const std::string& path : PhotoLibrary::shared().imagePaths()) {
            const std::string saved = folder_.read("Pictures/" + std::filesystem::path(path).filename().string());
            ASSERT_TRUE(saved == whole) << path << " holds " << saved.size() << " of " << whole.size()
                                        << " bytes after a kill " << delay.count() << " us into saving";
        }
    };
    constexpr int kKills = 40;
    for (int kill = 0; kill < kKills; ++kill)
        killSavingAfter(std::chrono::microseconds(500) + oneSave * (kill * 7 % kKills) * 3 / kKills);
    // A machine busier than at the timing save may have had every kill land inside the first
    // save: longer runs until one has saved a whole picture.
    auto delay = std::max(oneSave * 4, std::chrono::microseconds(1000));
    for (; PhotoLibrary::shared().imagePaths().empty() && delay < std::chrono::seconds(10); delay *= 2)
        killSavingAfter(delay);
    EXPECT_FALSE(PhotoLibrary::shared().imagePaths().empty());

    // What the kills left half written goes when the library starts on the folder again.
    folder_.write("Pictures/.IMG_9999.png.tmp-AbCdEf", "half");  // as a kill leaves one, for certain
    PhotoLibrary::shared().setFolder(pictures);
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        EXPECT_EQ(entry.path().filename().string().rfind("IMG_", 0), 0u) << entry.path();
}

TEST_F(PhotoLibraryTest, FailuresReachTheCompletionAndLeaveNoFile)
{
    CaptureLog log;
    const auto noImage = saveAndWait(nullptr);
    ASSERT_TRUE(noImage);
    EXPECT_EQ(noImage->code, PhotoLibrary::kNoImage);

    folder_.write("Pictures", "a file where the folder should be");
    const auto blocked = saveAndWait(twoByOne(1));
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->code, PhotoLibrary::kFolderUnavailable);
}

TEST_F(PhotoLibraryTest, AFolderThatTakesNoFileFailsTheSave)
{
    CaptureLog log;
    std::filesystem::remove(folder_.file("Pictures"));
    ASSERT_EQ(::mkdir(folder_.file("Pictures").c_str(), 0500), 0);  // readable, not writable
    if (::access(folder_.file("Pictures").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    const auto readOnly = saveAndWait(twoByOne(1));
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->code, PhotoLibrary::kWriteFailed);
    EXPECT_TRUE(PhotoLibrary::shared().imagePaths().empty());
}

} // namespace
