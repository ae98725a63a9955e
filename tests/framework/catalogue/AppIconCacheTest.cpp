/*
 * Tests icon fetching for the app catalogue: which file names may be used, how the store URL is
 * formed, which HTTP replies count as a picture, and how downloadMissingAppIcons caches icons on
 * disk without retrying failures. CannedHTTPServer replays its queued responses and records each
 * request, so tests can count how many downloads were attempted. Downloads finish asynchronously.
 * Tests wait on the main loop for a "MissingAppIconWasDownloaded" post, counted in arrived_, or
 * for log lines counted by LogWatch. The last test covers the cross-promotion icon and its
 * placeholder.
 */
#include "../FrameworkTestEnvironment.h"

#include "catalogue/AppIconCache.h"
#include "catalogue/ImageDownload.h"

#include "CannedHTTPServer.h"

#include "TestSupport.h"
#include "app/Application.h"
#include "foundation/FileSystem.h"

#include <atomic>
#include <filesystem>

namespace {

using Response = CannedHTTPServer::Response;

// Copies raw bytes into a string, the body type of a canned response.
std::string bytesOf(const std::vector<uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

// A grey picture of `width` × `height` as PNG, or as JPEG.
std::string greyPicture(int width, int height, bool jpeg = false)
{
    // 8 bits per component and per pixel, a row stride equal to the width, no alpha, and every
    // pixel set to grey level 90.
    LMRef<Image> image = Image::imageWithPixels(width, height, 8, 8, size_t(width), ColorModel::Grey, kImageAlphaNone,
                                                std::vector<uint8_t>(size_t(width) * size_t(height), 90));
    return bytesOf(jpeg ? image->jpegRepresentation(0.9) : image->pngRepresentation());
}

// Lines that contain `fragment`, counted from any thread.
class LogWatch {
public:
    explicit LogWatch(std::string fragment) : fragment_(std::move(fragment))
    {
        // Replaces the global log sink. The sink may run on a download thread, which is why the
        // counter is atomic.
        lmSetLogSink([this](std::string_view line) {
            if (line.find(fragment_) != std::string_view::npos)
                seen_.fetch_add(1);
        });
    }
    // Clears the global sink. A second watch would replace the first one's sink, and either
    // destructor clears it for both.
    ~LogWatch() { lmSetLogSink(nullptr); }
    int seen() const { return seen_.load(); }

private:
    std::string fragment_;
    std::atomic<int> seen_{0};
};

class HostDelegate : public ApplicationDelegate {};

class AppIconCacheTest : public FrameworkTest {
protected:
    AppIconCacheTest()
    {
        Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate));
        // Counts posts announcing that a missing icon arrived, so tests can tell how many
        // downloads succeeded.
        arrivals_ = NotificationCenter::defaultCenter()->addObserver("MissingAppIconWasDownloaded", nullptr,
                                                                     [this](const Notification&) { ++arrived_; });
    }

    PlovioManager& facadeWithStore(const CannedHTTPServer& server)
    {
        PlovioManager& manager = *PlovioManager::shared();
        std::string base = server.baseURL();
        // baseURL() ends in "/", as baseURL() + "a.png" elsewhere shows. The request target
        // "/plovio/brasslane.png" shows the store path supplies its own slash.
        base.pop_back();  // the store's path begins with "/"
        manager.appIconCache().setStoreBaseURL(base);
        return manager;
    }

    // The path a cached icon named `name` takes inside the icon folder.
    static std::string iconPath(const std::string& name) { return AppIconCache::iconFolder() + "/" + name; }

    int arrived_ = 0;
    ObserverToken arrivals_;
};

TEST(AppIconNames, OnlyPlainFileNamesAreSafe)
{
    // Up to 255 characters pass and 256 fail. A leading dot is allowed, but ".", ".." and any ".."
    // inside a name fail. Slashes, backslashes, percent signs, spaces, NUL and non-ASCII
    // characters also fail.
    const std::pair<std::string, bool> cases[] = {
        {"brasslane_icon-2.png", true},
        {"a", true},
        {".hidden", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"a..png", false},
        {"../a.png", false},
        {"a/b.png", false},
        {"/etc/passwd", false},
        {"a%2F..png", false},
        {"a b.png", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"icône.png", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(isSafeIconFileName(name), safe) << name;
}

TEST(AppIconNames, StoreURLIsBasePathAndName)
{
    AppIconCache cache(PlovioManager::kMakerSite);
    // The URL is the base site, then the "/plovio/" path, then the file name.
    EXPECT_EQ(cache.iconURL("a_b-1.png"), "https://www.ostrevan.net/plovio/a_b-1.png");
    // An unsafe name yields no URL at all.
    EXPECT_EQ(cache.iconURL("../a.png"), std::nullopt);
}

TEST(ImageDownloads, OnlyAWholePictureInAnOkReplyCounts)
{
    struct Case {
        const char* name;
        Response response;
        bool picture;
    };
    // Only status 200 with a body that decodes as a picture counts: 203 and redirects are refused.
    // A body of kImageDownloadMaxBytes + 1 bytes and a 2049×2048 picture are refused, while
    // 2048×2048 passes.
    const Case cases[] = {
        {"PNG", Response(200, greyPicture(4, 3)), true},
        {"JPEG", Response(200, greyPicture(16, 16, true)), true},
        {"largest picture", Response(200, greyPicture(2048, 2048)), true},
        {"not found", Response(404, greyPicture(4, 3)), false},
        {"redirect", Response(302, "", "Location: http://127.0.0.1:1/a.png\r\n"), false},
        {"other success", Response(203, greyPicture(4, 3)), false},
        {"HTML page", Response(200, "<html><body>Not here</body></html>"), false},
        {"body over the cap", Response(200, std::string(kImageDownloadMaxBytes + 1, 'x')), false},
        {"one pixel too many", Response(200, greyPicture(2049, 2048)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        CannedHTTPServer server({c.response});
        const ImageDownloadResult result = downloadImage(server.baseURL() + "a.png");
        EXPECT_EQ(result.image != nullptr, c.picture) << result.error;
        EXPECT_EQ(result.error.empty(), c.picture);
        // The error must never echo the body, so "html" from the HTML case must not appear in it.
        EXPECT_EQ(result.error.find("html"), std::string::npos);  // the body is never repeated
    }
    // The cap is the download's own: the platform alone takes the larger picture.
    EXPECT_NE(Image::imageWithData(reinterpret_cast<const uint8_t*>(greyPicture(2049, 2048).data()), greyPicture(2049, 2048).size()),
              nullptr);
    // These three URLs also give no image.
    for (const char* url : {"http://example.com/a.png", "ftp://127.0.0.1/a.png", "not a url"})
        EXPECT_FALSE(downloadImage(url).image) << url;
}

TEST_F(AppIconCacheTest, TwoAsksDownloadOnceThenTheIconComesFromDisk)
{
    // Two replies are queued, but only the first should ever be requested.
    CannedHTTPServer server({Response(200, greyPicture(8, 8, true)), Response(200, greyPicture(8, 8, true))});
    PlovioManager& manager = facadeWithStore(server);
    // Each ask returns null at once while the download runs. The second ask for the same name
    // starts no new download, so the request list holds one entry.
    EXPECT_EQ(manager.downloadMissingAppIcons("brasslane.png"), nullptr);
    EXPECT_EQ(manager.downloadMissingAppIcons("brasslane.png"), nullptr);
    EXPECT_EQ(manager.appIconDownloadRequests(), std::vector<std::string>{"brasslane.png"});
    runMainUntil([&] { return arrived_ > 0; });
    ASSERT_EQ(arrived_, 1);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].target, "/plovio/brasslane.png");

    // Stored as PNG whatever came, and answered from disk from now on.
    std::string stored;
    ASSERT_TRUE(readWholeFile(iconPath("brasslane.png"), stored));
    // Bytes 1 to 3 of a PNG file are "PNG", so the JPEG the server sent was stored as PNG.
    EXPECT_EQ(stored.substr(1, 3), "PNG");
    // From now on the icon comes from disk, so no further request reaches the server.
    LMRef<Image> icon = manager.downloadMissingAppIcons("brasslane.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixelWidth(), 8);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(AppIconCacheTest, AFailedDownloadLeavesNoIconAndIsNotRetried)
{
    // The pixel case is 4096×1025: wider than 2048, and 4,198,400 pixels, more than 2048×2048 =
    // 4,194,304.
    const Response failures[] = {Response(404, "missing"), Response(200, "<html>Not an icon</html>"),
                                 Response(200, std::string(kImageDownloadMaxBytes + 1, 'x')),
                                 Response(200, greyPicture(4096, 1025))};
    for (const Response& failure : failures) {
        forgetFramework();
        // A good reply is queued after each failure, so any retry would be visible as a second
        // request.
        CannedHTTPServer server({failure, Response(200, greyPicture(2, 2))});
        PlovioManager& manager = facadeWithStore(server);
        {
            // Scoped to the block so its sink is cleared before the checks that follow.
            LogWatch failed("was not downloaded");
            EXPECT_EQ(manager.downloadMissingAppIcons("icon.png"), nullptr);
            runMainUntil([&] { return failed.seen() > 0; });
            EXPECT_EQ(failed.seen(), 1);
        }
        // The failed name is not retried: one request, no file on disk, and no arrival post.
        EXPECT_EQ(manager.downloadMissingAppIcons("icon.png"), nullptr);
        RunLoop::main()->runUntilIdle();
        EXPECT_EQ(server.received().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(iconPath("icon.png")));
        EXPECT_EQ(arrived_, 0);
    }
}

TEST_F(AppIconCacheTest, AnUnsafeNameRequestsAndWritesNothing)
{
    CannedHTTPServer server({Response(200, greyPicture(2, 2))});
    PlovioManager& manager = facadeWithStore(server);
    // A picture placed one level above Documents/icons, where "../secret.png" would lead from the
    // icon folder.
    data().write("Documents/secret.png", greyPicture(2, 2));
    CaptureLog log;
    for (const char* name : {"../secret.png", "../../x.png", "..", "a/b.png", ""}) {
        EXPECT_EQ(manager.downloadMissingAppIcons(name), nullptr) << name;
    }
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(manager.appIconDownloadRequests().empty());
    EXPECT_TRUE(server.received().empty());
    // No file may appear in the icon folder for any of the unsafe names.
    EXPECT_TRUE(std::filesystem::is_empty(AppIconCache::iconFolder()));
}

TEST_F(AppIconCacheTest, AnUnreadableIconOnDiskGivesNothingAndIsNotReplaced)
{
    CannedHTTPServer server({Response(200, greyPicture(2, 2))});
    PlovioManager& manager = facadeWithStore(server);
    // A file in the icon folder that is not a picture.
    data().write("Documents/icons/broken.png", "not a picture");
    CaptureLog log;
    // It yields null, and since a file already exists under that name, no download is queued or
    // requested.
    EXPECT_EQ(manager.downloadMissingAppIcons("broken.png"), nullptr);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(manager.appIconDownloadRequests().empty());
}

TEST_F(AppIconCacheTest, TheCrossPromotionIconReplacesThePlaceholderOnceLoaded)
{
    CannedHTTPServer server({Response(200, greyPicture(6, 6)), Response(404, "gone")});
    PlovioManager& manager = *PlovioManager::shared();
    RemoteConfigManager& config = *RemoteConfigManager::shared();
    LogWatch loaded("got image");
    RunLoop::main()->runUntilIdle();  // the set-up's load of the (empty) configured address
    // With nothing loaded, the facade returns its placeholder, 120 pixels wide, and records that
    // the placeholder was used.
    LMRef<Image> placeholder = manager.getCrossPromoUIImage();
    ASSERT_NE(placeholder, nullptr);  // the framework's own "bl_cornerad_placeholder"
    EXPECT_EQ(placeholder->pixelWidth(), 120);
    EXPECT_TRUE(manager.crossPromoPlaceholderWasUsed());

    // Waits for one more "got image" log line. The loop below relies on that line also being
    // written when a load fails.
    const auto load = [&](const std::string& url) {
        const int before = loaded.seen();
        config.fetchImageForCrossPromoIcon(url);
        runMainUntil([&] { return loaded.seen() > before; });
    };
    load(server.baseURL() + "icon.png");
    LMRef<Image> icon = manager.getCrossPromoUIImage();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixelWidth(), 6);
    EXPECT_FALSE(manager.crossPromoPlaceholderWasUsed());

    // A failed load empties the view: the placeholder comes back.
    for (const std::string& url : {server.baseURL() + "icon.png", std::string("http://ostrevan.net/icon.png"), std::string("")}) {
        // The icon is put back before each load so that clearing it can be seen.
        config.crossPromoIconImageView()->setImage(icon.get());
        load(url);
        EXPECT_EQ(config.crossPromoIconImageView()->image(), nullptr) << url;
    }
    // The very same placeholder object comes back once the view is empty.
    EXPECT_EQ(manager.getCrossPromoUIImage(), placeholder);
    EXPECT_TRUE(manager.crossPromoPlaceholderWasUsed());
}

}  // namespace
