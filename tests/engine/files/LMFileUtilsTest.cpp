/*
 * Tests file loading and path lookup. lmLoadFileIntoMemory must read whole files, and must refuse
 * unreadable ones with -1, a null buffer and a reason, including files over a size limit. Names
 * ending "-hd" are stripped or preferred only at content scale 2. Relative names are resolved
 * through the main bundle. Tests that change global state put it back: ContentScale does this for
 * the scale factor, and FullPath for the GRAFONA_RESOURCES variable and the cached main bundle.
 */
#include "files/LMFileUtils.h"

#include "files/lmContentScale.h"
#include "foundation/Bundle.h"
#include "CompressionFixtures.h"
#include "TestSupport.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Sets the content scale factor for one test and puts it back.
class ContentScale {
public:
    // The old factor is saved before it is overwritten, so the destructor restores it even when a
    // failed assertion ends the test early.
    explicit ContentScale(double factor) : saved_(lmContentScaleFactor) { lmContentScaleFactor = factor; }
    ~ContentScale() { lmContentScaleFactor = saved_; }

private:
    double saved_;
};

TEST(LoadFileIntoMemory, ReadsTheWholeFile)
{
    TempDir dir;
    const Bytes content = patternBytes(100000);
    // The empty buffer checks that an empty file answers a length of 0, not the -1 of a failure.
    for (const Bytes& bytes : {content, Bytes{}}) {
        unsigned char* out = nullptr;
        int64_t length = lmLoadFileIntoMemory(dir.write("f.bin", bytes).c_str(), &out);
        ASSERT_EQ(length, static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(Bytes(out, out + length), bytes);
        // The test frees the buffer with std::free, so it takes ownership of memory returned
        // through out.
        std::free(out);
    }
}

TEST(LoadFileIntoMemory, UnreadablePathsAnswerMinusOneNullAndTheReason)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    unsigned char* fromFifo = nullptr;
    // A FIFO opened for reading would wait for a writer: a regression fails here, not hangs.
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)lmLoadFileIntoMemory(fifo.c_str(), &fromFifo));
    // This 11-byte file is one byte over the limit of 10 used in the cases, and exactly at the
    // limit of 11 used after the loop, so both sides of the bound are checked.
    const std::string tooLong = dir.write("eleven", Bytes(11));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(dir.path() / "missing").string(), "No such file or directory"},
        {dir.path().string(), "not a regular file"},
        {fifo, "not a regular file"},
        {tooLong, "larger than 10 bytes"},
    };
    for (const auto& c : cases) {
        // out starts at a sentinel address, not null, so the null check proves that a failure
        // writes null rather than leaving out untouched.
        unsigned char sentinel = 0;
        unsigned char* out = &sentinel;
        std::string reason;
        EXPECT_EQ(lmLoadFileIntoMemory(c.path.c_str(), &out, 10, &reason), -1) << c.path;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reason, c.reason);
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(lmLoadFileIntoMemory(tooLong.c_str(), &out, 11), 11);
    std::free(out);
    // A null out pointer raises an assertion instead of answering -1.
    EXPECT_LM_ASSERT(lmLoadFileIntoMemory("f", nullptr), "lmLoadFileIntoMemory: invalid 'out' parameter");
}

// A file that holds less than its size says, as one shrinking while read does: a kernel attribute
// file states a page and holds a few bytes. Refused, not read for ever: a regression hangs in the
// watchdog's child.
TEST(LoadFileIntoMemory, AFileHoldingLessThanItsSizeIsRefused)
{
    const char* path = "/sys/devices/system/cpu/possible";
    struct stat info {};
    // The test is skipped where the file is absent or states less than a page, because the
    // shrinking case cannot arise there.
    if (stat(path, &info) != 0 || info.st_size < 4096)
        GTEST_SKIP() << path << " is not a kernel attribute file here";
    unsigned char* out = nullptr;
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)lmLoadFileIntoMemory(path, &out));
    std::string reason;
    // The first call only proves that the load returns; this call checks the refusal and its
    // reason.
    EXPECT_EQ(lmLoadFileIntoMemory(path, &out, kLMMaxResourceFileLength, &reason), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(reason, "the file shrank while read");
}

TEST(RemoveHDSuffix, OnlyAtScaleTwoAndOnlyInTheLastComponent)
{
    // At scale 2, every "-hd" ending the last component's stem is removed, before an extension of
    // one or more parts. A "-hd" in a folder name stays, and at scale 1 nothing changes.
    struct Case {
        double scale;
        const char* path;
        const char* expected;
    } cases[] = {
        {2, "img/back-hd.png", "img/back.png"},
        {1, "img/back-hd.png", "img/back-hd.png"},
        {2, "img-hd/back.png", "img-hd/back.png"},
        {2, "back-hd-hd.pvr.gz", "back.pvr.gz"},
        {2, "/abs/dir/a-hd.png", "/abs/dir/a.png"},
    };
    for (const Case& c : cases) {
        // The guard lives inside the loop, so each case sets its own scale and restores the saved
        // one before the next.
        ContentScale scale(c.scale);
        EXPECT_EQ(lmRemoveHDSuffixFromFile(c.path), c.expected) << c.path << " at " << c.scale;
    }
}

TEST(DoubleResolutionImage, PrefersAnExistingHDFileAtScaleTwo)
{
    TempDir dir;
    // Only the HD files are written. Names already ending "-hd", names with no HD file, and
    // lookups at scale 1 all come back unchanged.
    for (const char* name : {"tiles-hd.pvr.gz", "sheet-hd.png", "map-hd.lmz", "README-hd"})
        dir.write(name, {1});
    auto at = [&](const char* name) { return (dir.path() / name).string(); };
    struct Case {
        double scale;
        std::string path;
        std::string expected;
    } cases[] = {
        {2, at("tiles.pvr.gz"), at("tiles-hd.pvr.gz")},
        {2, at("sheet.png"), at("sheet-hd.png")},
        {2, at("map.lmz"), at("map-hd.lmz")},
        {2, at("README"), at("README-hd")},
        {2, at("a-hd.png"), at("a-hd.png")},
        {2, at("other.png"), at("other.png")},
        {1, at("sheet.png"), at("sheet.png")},
    };
    for (const Case& c : cases) {
        ContentScale scale(c.scale);
        EXPECT_EQ(LMFileUtils::getDoubleResolutionImage(c.path), c.expected) << c.path << " at " << c.scale;
    }
}

class FullPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("GRAFONA_RESOURCES");
        // The value, or its absence, is saved so that TearDown can restore it or unset it exactly.
        savedResources_ = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("GRAFONA_RESOURCES", dir.path().c_str(), 1);
        // The bundle is reset after the variable changes so that it is rebuilt over the temporary
        // folder. It is reset again in TearDown so that later tests do not see that folder.
        Bundle::resetMainBundle();
    }
    void TearDown() override
    {
        if (savedResources_)
            setenv("GRAFONA_RESOURCES", savedResources_->c_str(), 1);
        else
            unsetenv("GRAFONA_RESOURCES");
        Bundle::resetMainBundle();
    }

    TempDir dir;
    std::optional<std::string> savedResources_;
};

TEST_F(FullPath, RelativeNamesComeFromTheBundle)
{
    std::string sheet = dir.write("img/sheet.png", {1});
    std::string sheetHD = dir.write("img/sheet-hd.png", {1});
    CaptureLog log;
    EXPECT_EQ(LMFileUtils::fullPathFromRelativePath("img/sheet.png"), sheet);
    // Resolving a relative name logs exactly one line, naming its folder part.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"imageDirectory! img"});
    {
        ContentScale scale(2);
        EXPECT_EQ(LMFileUtils::fullPathFromRelativePath("img/sheet.png"), sheetHD);
    }
    // Not in the bundle: the name is kept as it is.
    EXPECT_EQ(LMFileUtils::fullPathFromRelativePath("img/none.png"), "img/none.png");
}

TEST_F(FullPath, AbsolutePathsAreKept)
{
    std::string path = dir.write("abs.png", {1});
    CaptureLog log;
    EXPECT_EQ(LMFileUtils::fullPathFromRelativePath(path), path);
    // An absolute path comes back unchanged and logs nothing, while an empty path raises an
    // assertion.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_LM_ASSERT(LMFileUtils::fullPathFromRelativePath(""), "LMFileUtils: Invalid path");
}

} // namespace
