#include "foundation/FileSystem.h"

#include "FileSizeLimit.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

mode_t permissions(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFileTest, FailedReplaceLeavesTargetAndNoTemporaryFile)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("target"));  // a folder cannot be replaced by a file
    CaptureLog log;
    EXPECT_FALSE(writeFileAtomically(folder.file("target"), "data"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("target")));

    ASSERT_TRUE(writeFileAtomically(folder.file("plain"), "one"));
    ASSERT_TRUE(writeFileAtomically(folder.file("plain"), "two"));
    EXPECT_EQ(folder.read("plain"), "two");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"plain", "target"}));
}

TEST(UserDataDirectoryTest, EnvironmentChoosesTheFolder)
{
    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/own", "/tmp/xdg", "/tmp/own"},
        {nullptr, "/tmp/xdg", "/tmp/xdg/grafona"},
        {nullptr, nullptr, "/home/someone/.local/share/grafona"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        environment.set("GRAFONA_DATA_DIR", c.dataDir);
        environment.set("XDG_DATA_HOME", c.xdg);
        environment.set("HOME", "/home/someone");
        EXPECT_EQ(userDataDirectory(), c.expected);
    }
}

TEST(AtomicFileTest, AReplacedFileKeepsItsModeAndANewOneIsOwnerOnly)
{
    TempFolder folder;
    folder.write("shared.txt", "old");
    ::chmod(folder.file("shared.txt").c_str(), 0644);
    ASSERT_TRUE(writeFileAtomically(folder.file("shared.txt"), "new"));
    EXPECT_EQ(folder.read("shared.txt"), "new");
    EXPECT_EQ(permissions(folder.file("shared.txt")), 0644u);

    ASSERT_TRUE(writeFileAtomically(folder.file("fresh.txt"), "new"));
    EXPECT_EQ(permissions(folder.file("fresh.txt")), 0600u);
}

TEST(AtomicFileTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile)
{
    TempFolder folder;
    folder.write("saved.bin", "old");
    ::chmod(folder.file("saved.bin").c_str(), 0640);
    CaptureLog log;
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(writeFileAtomically(folder.file("saved.bin"), std::string(4096, 'n')));
    }
    EXPECT_TRUE(log.contains("File too large")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_EQ(folder.read("saved.bin"), "old");
    EXPECT_EQ(permissions(folder.file("saved.bin")), 0640u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"saved.bin"});
}

TEST(AtomicFileTest, StaleTemporaryFilesOfUnfinishedSavesGoAtTheNextSaveToTheFolder)
{
    TempFolder folder;
    const std::string stale[] = {".photo.png.tmp-a1B2c3", ".Preferences.plist.tmp-ZZZZZZ"};
    const std::string kept[] = {
        ".photo.png.tmp-d4E5f6",  // recent: a save may still be writing it
        "photo.png.tmp-a1B2c3",   // not hidden: not one of ours
        ".photo.png.tmp-a1B2",    // too short
        ".photo.png.tmp-a1B2c!",  // not from mkostemp
        ".photo.png.tmp.a1B2c3",  // other separator
    };
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& name : stale) {
        folder.write(name, "half");
        std::filesystem::last_write_time(folder.file(name), hourAgo);
    }
    for (const auto& name : kept) {
        folder.write(name, "other");
        if (name != kept[0])
            std::filesystem::last_write_time(folder.file(name), hourAgo);
    }
    CaptureLog log;
    ASSERT_TRUE(writeFileAtomically(folder.file("other.txt"), "x"));
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("other.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
    EXPECT_EQ(log.lines().size(), std::size(stale));
}

} // namespace
