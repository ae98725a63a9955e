#include "services/PhotoLibrary.h"

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/FileSystem.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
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

// Names go on after the highest number of any length; where a long has no room for the names a
// save may try after it, the lowest free numbers are taken. A save never fails while a name is free.
TEST_F(PhotoLibraryTest, NamesFollowTheHighestNumberOfAnyLengthOrTakeTheLowestFree)
{
    struct Case {
        std::vector<std::string> present;
        std::vector<std::string> saved;  // by two saves in turn
    };
    const Case cases[] = {
        {{"IMG_999999999.png", "IMG_1000000005.png"}, {"IMG_1000000006.png", "IMG_1000000007.png"}},
        {{"IMG_0001.png", "IMG_0003.png", "IMG_" + std::string(30, '9') + ".png"}, {"IMG_0002.png", "IMG_0004.png"}},
        // The largest long less 1000 leaves room for the 1000 names a save may try; one more does not.
        {{"IMG_9223372036854774807.png"}, {"IMG_9223372036854774808.png", "IMG_0001.png"}},
        {{"IMG_2.png", "IMG_9223372036854775807.png"}, {"IMG_0001.png", "IMG_0003.png"}},
    };
    LMRef<Image> image = twoByOne(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = folder_.file("case" + std::to_string(i));
        for (const std::string& name : cases[i].present)
            folder_.write("case" + std::to_string(i) + "/" + name, "taken");
        PhotoLibrary::shared().setFolder(folder);
        for (const std::string& expected : cases[i].saved) {
            std::optional<PlatformError> error;
            EXPECT_EQ(PhotoLibrary::shared().saveImage(image.get(), error), folder + "/" + expected) << "case " << i;
        }
    }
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

// Where the file-size limit stops a write, the process ends as a kill there would end it.
constexpr int kCutShort = 3;
void endAtOnce(int)
{
    ::_exit(kCutShort);
}

TEST_F(PhotoLibraryTest, AKillAtAnyMomentOfASaveLeavesNoPictureOrAWholeOne)
{
    // Noise, so that the file has as many bytes as the picture to cut it at.
    constexpr int kSide = 128;
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    LMRef<Image> image = Image::imageWithPixels(kSide, kSide, 8, 32, kSide * 4, ColorModel::RGB, kImageAlphaNoneSkipLast, pixels);
    const std::vector<uint8_t> png = image->pngRepresentation();
    const std::string whole(png.begin(), png.end());
    const std::string pictures = folder_.file("Pictures");
    ASSERT_TRUE(makeDirectories(pictures));

    // What a saver left: no picture or whole ones; taken away for the next.
    const auto expectNoPictureOrWholeOnes = [&](const std::string& when) -> size_t {
        const std::vector<std::string> paths = PhotoLibrary::shared().imagePaths();
        for (const std::string& path : paths) {
            const std::string saved = folder_.read("Pictures/" + std::filesystem::path(path).filename().string());
            EXPECT_TRUE(saved == whole) << path << " holds " << saved.size() << " of " << whole.size() << " bytes " << when;
            std::filesystem::remove(path);
        }
        return paths.size();
    };
    const auto save = [&] {
        std::optional<PlatformError> error;
        return PhotoLibrary::shared().saveImage(image.get(), error).empty() ? 1 : 0;
    };

    // Ended in the middle of writing the file, at chosen bytes: the file-size limit stops the
    // write there and its signal ends the saver. At the file's size the write just fits.
    for (const size_t limit : {size_t(0), size_t(1), whole.size() / 2, whole.size() - 1, whole.size()}) {
        const bool cut = limit < whole.size();
        const std::optional<int> code = exitCodeWithin(kHangLimit, [&] {
            const FileSizeLimit fileSize(limit);
            ::signal(SIGXFSZ, endAtOnce);
            return save();
        });
        EXPECT_EQ(code, cut ? kCutShort : 0) << "limit " << limit;
        EXPECT_EQ(expectNoPictureOrWholeOnes("after a save ended at byte " + std::to_string(limit)), cut ? 0u : 1u);
    }

    // Killed at moments spread over a few saves' time as this machine takes them now: in each
    // step of a save and after whole ones.
    const auto timed = std::chrono::steady_clock::now();
    ASSERT_EQ(save(), 0);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed);
    expectNoPictureOrWholeOnes("after the timing save");
    constexpr int kKills = 12;
    for (int kill = 0; kill < kKills; ++kill) {
        const auto delay = oneSave * kill * 3 / kKills;
        EXPECT_TRUE(killDuring(delay, [&] {
            for (;;)
                save();
        }));
        expectNoPictureOrWholeOnes("after a kill " + std::to_string(delay.count()) + " us into saving");
    }

    // What the kills left half written goes when the library starts on the folder again.
    folder_.write("Pictures/.IMG_9999.png.tmp-AbCdEf", "half");  // as a kill leaves one, for certain
    PhotoLibrary::shared().setFolder(pictures);
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        ADD_FAILURE() << entry.path() << " left";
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
