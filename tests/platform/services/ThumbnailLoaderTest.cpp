#include "services/ThumbnailLoader.h"

#include "foundation/RunLoop.h"

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int kSide = 64;
constexpr int kThumbnail = 16;

// A square JPEG, white with a black top-left quarter as stored, carrying the EXIF tag.
std::string blackCornerJpeg(uint16_t orientation)
{
    std::vector<uint8_t> pixels(kSide * kSide * 3, 255);
    for (int y = 0; y < kSide / 2; ++y)
        std::fill_n(pixels.begin() + y * kSide * 3, kSide / 2 * 3, 0);
    LMRef<Image> image = Image::imageWithPixels(kSide, kSide, 8, 24, kSide * 3, ColorModel::RGB, kImageAlphaNone,
                                                std::move(pixels));
    const fixtures::Bytes jpeg = fixtures::withExifOrientation(image->jpegRepresentation(1.0), orientation);
    return {jpeg.begin(), jpeg.end()};
}

struct UprightCase {
    uint16_t exif;
    bool blackRight, blackBottom;  // where the stored top-left quarter shows once upright
};

TEST(Thumbnail, IsTurnedUprightByItsOrientation)
{
    const UprightCase cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, true},
                                 {5, false, false}, {6, true, false}, {7, true, true}, {8, false, true}};
    TempFolder folder;
    for (const UprightCase& c : cases) {
        SCOPED_TRACE(c.exif);
        folder.write("photo.jpg", blackCornerJpeg(c.exif));
        LMRef<Image> thumbnail = makeThumbnail(folder.file("photo.jpg"), kThumbnail);
        ASSERT_TRUE(thumbnail);
        ASSERT_EQ(thumbnail->pixelWidth(), kThumbnail);
        EXPECT_EQ(thumbnail->orientation(), kImageOrientationUp);
        const int dark = 4, light = kThumbnail - 5;
        const int x = c.blackRight ? light : dark, y = c.blackBottom ? light : dark;
        EXPECT_LT(thumbnail->pixelAt(x, y).r, 40);
        EXPECT_GT(thumbnail->pixelAt(kThumbnail - 1 - x, y).r, 215);
        EXPECT_GT(thumbnail->pixelAt(x, kThumbnail - 1 - y).r, 215);
    }
}

// Turns the main loop until `count` deliveries were recorded or 10 s passed.
void waitForDeliveries(const std::vector<std::string>& delivered, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (delivered.size() < count && std::chrono::steady_clock::now() < deadline)
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.01);
}

TEST(Thumbnail, TheLoaderDeliversWhatIsWantedInTheOrderAskedWithTheReasonOfAFailure)
{
    TempFolder folder;
    folder.write("a.jpg", blackCornerJpeg(1));
    folder.write("b.png", "\x89PNG\r\n\x1a\n cut short");
    std::vector<std::string> delivered;
    CaptureLog log;
    ThumbnailLoader loader({folder.file("a.jpg"), folder.file("b.png"), folder.file("missing.png"), folder.file("a.jpg")},
                           kThumbnail, [&](size_t index, Image* thumbnail, const std::string& error) {
                               delivered.push_back(std::to_string(index) + (thumbnail ? " ok" : " " + error));
                           });
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.05);
    EXPECT_TRUE(delivered.empty()) << "nothing is made before it is wanted";

    for (size_t index : {2, 0, 1})
        loader.want(index);
    loader.want(0);  // already asked for: made once
    waitForDeliveries(delivered, 3);
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.05);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0], "2 the file cannot be read");
    EXPECT_EQ(delivered[1], "0 ok");
    EXPECT_EQ(delivered[2].substr(0, 2), "1 ");
    EXPECT_GT(delivered[2].size(), 4u) << "libpng's reason";
}

TEST(Thumbnail, AForgottenThumbnailIsNotDeliveredAndComesAgainWhenWantedAgain)
{
    TempFolder folder;
    folder.write("a.jpg", blackCornerJpeg(1));
    std::vector<std::string> delivered;
    ThumbnailLoader loader({folder.file("a.jpg"), folder.file("a.jpg")}, kThumbnail,
                           [&](size_t index, Image* thumbnail, const std::string&) {
                               delivered.push_back(std::to_string(index) + (thumbnail ? " ok" : " none"));
                           });
    loader.want(0);
    loader.want(1);
    loader.forget(0);  // made or not by now, it must not arrive
    EXPECT_FALSE(loader.wants(0));
    waitForDeliveries(delivered, 1);
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.05);
    EXPECT_EQ(delivered, std::vector<std::string>{"1 ok"});

    loader.want(0);
    waitForDeliveries(delivered, 2);
    EXPECT_EQ(delivered, (std::vector<std::string>{"1 ok", "0 ok"}));
}

// The names of the files of one folder opened since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    std::multiset<std::string> opened()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    opened_.insert(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opened_;
    }

private:
    int fd_;
    std::multiset<std::string> opened_;
};

// A fast scroll asks for many thumbnails and takes them back: the worker skips them for the one
// where the user stopped instead of decoding what nobody will see.
TEST(Thumbnail, AForgottenThumbnailIsNotMade)
{
    TempFolder folder;
    // Keeps the worker busy while the requests come and go.
    const int busySide = 1200;
    LMRef<Image> busy = Image::imageWithPixels(busySide, busySide, 8, 32, busySide * 4, ColorModel::RGB,
                                               kImageAlphaNoneSkipLast, std::vector<uint8_t>(busySide * busySide * 4, 90));
    ASSERT_TRUE(busy->writePNGToFile(folder.file("busy.png")));
    std::vector<std::string> paths{folder.file("busy.png")};
    constexpr size_t kPassed = 20;
    for (size_t i = 0; i < kPassed; ++i) {
        folder.write("passed" + std::to_string(i) + ".jpg", blackCornerJpeg(1));
        paths.push_back(folder.file("passed" + std::to_string(i) + ".jpg"));
    }
    folder.write("stop.jpg", blackCornerJpeg(1));
    paths.push_back(folder.file("stop.jpg"));
    OpenWatch watch(folder.path());
    std::vector<std::string> delivered;
    ThumbnailLoader loader(paths, kThumbnail, [&](size_t index, Image*, const std::string&) {
        delivered.push_back(std::filesystem::path(paths[index]).filename().string());
    });

    for (size_t i = 0; i <= kPassed; ++i)
        loader.want(i);
    for (size_t i = 1; i <= kPassed; ++i)
        loader.forget(i);
    loader.want(kPassed + 1);
    waitForDeliveries(delivered, 2);
    EXPECT_EQ(delivered, (std::vector<std::string>{"busy.png", "stop.jpg"}));
    const std::multiset<std::string> opened = watch.opened();
    EXPECT_GE(opened.count("stop.jpg"), 1u) << "the watch sees the worker's reads";
    size_t passedOpened = 0;
    for (const std::string& name : opened)
        passedOpened += name.rfind("passed", 0) == 0 ? 1 : 0;
    // Had the main thread stalled in its burst, the worker may have begun a few before they were
    // taken back; making them all is the fault.
    EXPECT_LT(passedOpened, kPassed / 2);
}

} // namespace
