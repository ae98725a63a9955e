#include "services/ThumbnailLoader.h"

#include "foundation/RunLoop.h"

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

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

// Turns the main loop until `count` deliveries were recorded (see runMainUntil).
bool waitForDeliveries(const std::vector<std::string>& delivered, size_t count)
{
    return runMainUntil([&] { return delivered.size() >= count; });
}

// The loader's thumbnails of `paths`, each delivery recorded as "<index> ok" or "<index> <error>".
class RecordedLoader {
public:
    explicit RecordedLoader(std::vector<std::string> paths, ThumbnailLoader::Maker maker = makeThumbnail)
        : paths_(std::make_shared<const std::vector<std::string>>(std::move(paths))),
          loader_(paths_->size(), [paths = paths_](size_t index) { return (*paths)[index]; }, kThumbnail,
                  [this](size_t index, Image* thumbnail, const std::string& error) {
                      delivered.push_back(std::to_string(index) + (thumbnail ? " ok" : " " + error));
                  },
                  std::move(maker))
    {
    }

    ThumbnailLoader& loader() { return loader_; }
    std::vector<std::string> delivered;

private:
    std::shared_ptr<const std::vector<std::string>> paths_;
    ThumbnailLoader loader_;
};

std::multiset<std::string> asSet(const std::vector<std::string>& delivered)
{
    return {delivered.begin(), delivered.end()};
}

TEST(Thumbnail, TheLoaderDeliversWhatIsWantedOnceWithTheReasonOfAFailure)
{
    TempFolder folder;
    folder.write("a.jpg", blackCornerJpeg(1));
    folder.write("b.png", "\x89PNG\r\n\x1a\n cut short");
    CaptureLog log;
    RecordedLoader recorded({folder.file("a.jpg"), folder.file("b.png"), folder.file("missing.png"), folder.file("a.jpg")});
    ThumbnailLoader& loader = recorded.loader();

    loader.want(3);
    ASSERT_TRUE(waitForDeliveries(recorded.delivered, 1));
    for (size_t index : {2, 0, 1})
        loader.want(index);
    loader.want(0);  // already asked for: made once
    ASSERT_TRUE(waitForDeliveries(recorded.delivered, 4));
    // Each of the workers made only what was asked for, whatever they were free to make.
    ASSERT_EQ(recorded.delivered.size(), 4u);
    EXPECT_EQ(recorded.delivered[0], "3 ok");
    const std::multiset<std::string> all = asSet(recorded.delivered);
    EXPECT_EQ(all.count("2 the file cannot be read"), 1u);
    EXPECT_EQ(all.count("0 ok"), 1u);
    const auto broken = std::find_if(all.begin(), all.end(), [](const std::string& line) { return line.rfind("1 ", 0) == 0; });
    ASSERT_NE(broken, all.end());
    EXPECT_GT(broken->size(), 4u) << "the decoder's reason";
    EXPECT_TRUE(log.contains("Image: cannot decode " + folder.file("b.png") + ": ")) << "the log names the file";
}

// Holds the workers' makers of some pictures until opened, and counts those held. The workers
// share it, so it outlives them; the test's Opener opens it at the latest when the test ends.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Waits until `count` makers are held (or the hang limit passed); answers whether they are.
    bool waitUntilHolding(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kHangLimit, [&] { return held_ >= count; });
    }
    int held()
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

struct Opener {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    ~Opener() { gate->open(); }
};

// A maker that holds the pictures whose file names begin with `prefix` at the gate and records
// the names of every picture it makes.
struct GatedMaker {
    std::shared_ptr<Gate> gate;
    std::string prefix;
    std::shared_ptr<std::vector<std::string>> made = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::mutex> madeMutex = std::make_shared<std::mutex>();

    ThumbnailLoader::Maker maker() const
    {
        return [gate = gate, prefix = prefix, made = made, madeMutex = madeMutex](const std::string& path, int pixels,
                                                                                std::string* error) {
            const std::string name = std::filesystem::path(path).filename().string();
            {
                std::lock_guard lock(*madeMutex);
                made->push_back(name);
            }
            if (name.rfind(prefix, 0) == 0)
                gate->pass();
            return makeThumbnail(path, pixels, error);
        };
    }
    std::vector<std::string> madeNames() const
    {
        std::lock_guard lock(*madeMutex);
        return *made;
    }
};

// Pictures taken back while being made: 0 is asked for again meanwhile, 1 is not. Only the
// thumbnail made for the request still standing arrives.
TEST(Thumbnail, AForgottenThumbnailIsNotDeliveredAndComesAgainWhenWantedAgain)
{
    TempFolder folder;
    Opener opener;
    const GatedMaker gated{opener.gate, "held"};
    folder.write("held.jpg", blackCornerJpeg(1));
    RecordedLoader recorded({folder.file("held.jpg"), folder.file("held.jpg")}, gated.maker());
    ThumbnailLoader& loader = recorded.loader();
    loader.want(0);
    loader.want(1);
    ASSERT_TRUE(opener.gate->waitUntilHolding(std::min(2, ThumbnailLoader::kWorkers))) << "0 is being made";
    loader.forget(0);
    loader.forget(1);
    EXPECT_FALSE(loader.wants(0));
    loader.want(0);
    opener.gate->open();
    ASSERT_TRUE(waitForDeliveries(recorded.delivered, 1));
    // The makes for the requests taken back end within moments of the one that arrived.
    EXPECT_FALSE(pumpMainUntil([&] { return recorded.delivered.size() > 1; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(recorded.delivered, std::vector<std::string>{"0 ok"});
}

// A fast scroll asks for many thumbnails and takes them back: the workers skip them for the one
// where the user stopped instead of decoding what nobody will see.
TEST(Thumbnail, AForgottenThumbnailIsNotMade)
{
    TempFolder folder;
    Opener opener;
    const GatedMaker gated{opener.gate, "busy"};
    std::vector<std::string> paths;
    for (int i = 0; i < ThumbnailLoader::kWorkers; ++i)
        paths.push_back(folder.file("busy" + std::to_string(i) + ".jpg"));
    const size_t firstPassed = paths.size();
    constexpr size_t kPassed = 20;
    for (size_t i = 0; i < kPassed; ++i)
        paths.push_back(folder.file("passed" + std::to_string(i) + ".jpg"));
    paths.push_back(folder.file("stop.jpg"));
    for (const std::string& path : paths)
        folder.write(std::filesystem::path(path).filename().string(), blackCornerJpeg(1));
    RecordedLoader recorded(paths, gated.maker());
    ThumbnailLoader& loader = recorded.loader();

    for (size_t i = 0; i < firstPassed; ++i)
        loader.want(i);
    ASSERT_TRUE(opener.gate->waitUntilHolding(ThumbnailLoader::kWorkers)) << "every worker is busy";
    for (size_t i = firstPassed; i < firstPassed + kPassed; ++i)
        loader.want(i);
    for (size_t i = firstPassed; i < firstPassed + kPassed; ++i)
        loader.forget(i);
    loader.want(paths.size() - 1);
    opener.gate->open();
    ASSERT_TRUE(waitForDeliveries(recorded.delivered, firstPassed + 1));
    const std::vector<std::string> made = gated.madeNames();
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& name) { return name.rfind("passed", 0) == 0; }), 0);
    EXPECT_EQ(asSet(recorded.delivered).count(std::to_string(paths.size() - 1) + " ok"), 1u);
}

// Headers that promise a slow decode, whatever the file's depth or coding: a deep PNG, huge PNGs
// of a few bits a pixel (10 000 x 10 000 in 12 to 98 KB) and an arithmetic-coded JPEG of 81 MP. The
// rest of each file is left out, since the test's maker never decodes it.
std::vector<std::string> costlyHeaders()
{
    const fixtures::Bytes headers[] = {
        fixtures::makePng(65535, 1525, 16, 6, {}),
        fixtures::makePng(10000, 10000, 1, 0, {}),
        fixtures::makePng(10000, 10000, 8, 0, {}),
        fixtures::makePng(10000, 10000, 2, 3, {}),
        fixtures::makePng(10000, 10000, 4, 0, {}, {}, {.interlaced = true}),
        fixtures::withArithmeticCodedFrame(fixtures::withJpegSize(fixtures::makeFlatGreyJpeg(8, 8), 9000, 9000)),
    };
    std::vector<std::string> texts;
    for (const fixtures::Bytes& header : headers)
        texts.emplace_back(header.begin(), header.end());
    return texts;
}

// Pictures that are slow to decode, asked for first and more of them than there are workers,
// hold back none of the cheap ones asked for after them; they come once they are done.
TEST(Thumbnail, PicturesSlowToDecodeHoldBackNoOther)
{
    TempFolder folder;
    Opener opener;
    const GatedMaker gated{opener.gate, "slow"};
    std::vector<std::string> paths;
    const std::vector<std::string> headers = costlyHeaders();
    constexpr int kSlow = 12;
    for (int i = 0; i < kSlow; ++i) {
        folder.write("slow" + std::to_string(i) + ".png", headers[size_t(i) % headers.size()]);
        paths.push_back(folder.file("slow" + std::to_string(i) + ".png"));
    }
    folder.write("photo.jpg", blackCornerJpeg(1));
    paths.push_back(folder.file("photo.jpg"));
    CaptureLog log;  // the slow pictures fail at last: their data is missing
    RecordedLoader recorded(paths, gated.maker());
    for (int i = 0; i < kSlow; ++i)
        recorded.loader().want(static_cast<size_t>(i));
    ASSERT_TRUE(opener.gate->waitUntilHolding(ThumbnailLoader::kCostlyWorkers));
    recorded.loader().want(kSlow);

    ASSERT_TRUE(waitForDeliveries(recorded.delivered, 1));
    EXPECT_EQ(recorded.delivered, std::vector<std::string>{std::to_string(kSlow) + " ok"});
    EXPECT_LT(opener.gate->held(), ThumbnailLoader::kWorkers) << "a worker stays free for cheap pictures";
    opener.gate->open();
    EXPECT_TRUE(waitForDeliveries(recorded.delivered, paths.size()));
}

} // namespace
