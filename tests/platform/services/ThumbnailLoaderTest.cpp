#include "services/ThumbnailLoader.h"

#include "foundation/RunLoop.h"

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST(Thumbnail, TheLoaderDeliversInOrderWithTheReasonOfAFailure)
{
    TempFolder folder;
    folder.write("a.jpg", blackCornerJpeg(1));
    folder.write("b.png", "\x89PNG\r\n\x1a\n cut short");
    std::vector<std::string> delivered;
    {
        CaptureLog log;
        ThumbnailLoader loader({folder.file("a.jpg"), folder.file("b.png"), folder.file("missing.png")}, kThumbnail,
                               [&](size_t index, Image* thumbnail, const std::string& error) {
                                   delivered.push_back(std::to_string(index) + (thumbnail ? " ok" : " " + error));
                               });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (delivered.size() < 3 && std::chrono::steady_clock::now() < deadline)
            RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.01);
    }
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0], "0 ok");
    EXPECT_EQ(delivered[1].substr(0, 2), "1 ");
    EXPECT_GT(delivered[1].size(), 4u) << "libpng's reason";
    EXPECT_EQ(delivered[2], "2 the file cannot be read");
}

} // namespace
