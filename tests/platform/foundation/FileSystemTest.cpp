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

TEST(UserDataDirectoryTest, EnvironmentChoosesTheFolderAndTheMakersSharedFolder)
{
    struct Case {
        const char* dataDir;
        const char* sharedDir;
        const char* xdg;
        const char* expectedData;
        const char* expectedShared;
    };
    const Case cases[] = {
        {"/tmp/own", "/tmp/shared", "/tmp/xdg", "/tmp/own", "/tmp/shared"},
        {"/tmp/own", nullptr, "/tmp/xdg", "/tmp/own", "/tmp/xdg/ostrevan"},
        {nullptr, nullptr, "/tmp/xdg", "/tmp/xdg/grafona", "/tmp/xdg/ostrevan"},
        {nullptr, nullptr, nullptr, "/home/someone/.local/share/grafona", "/home/someone/.local/share/ostrevan"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        environment.set("GRAFONA_DATA_DIR", c.dataDir);
        environment.set("GRAFONA_SHARED_DIR", c.sharedDir);
        environment.set("XDG_DATA_HOME", c.xdg);
        environment.set("HOME", "/home/someone");
        EXPECT_EQ(userDataDirectory(), c.expectedData);
        EXPECT_EQ(sharedDataDirectory(), c.expectedShared);
    }
}

TEST(UserPicturesDirectoryTest, EnvironmentThenUserDirsFileThenHome)
{
    TempFolder config;
    struct Case {
        const char* own;
        const char* xdg;
        const char* userDirsLine;  // null: no user-dirs file
        std::string expected;
    };
    const Case cases[] = {
        {"/tmp/own", "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/own"},
        {nullptr, "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/xdg"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/someone/Bilder"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        // Only the two forms the file may hold count; anything else falls back to ~/Pictures.
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"relative\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/home/someone/Pictures"},
        {nullptr, nullptr, nullptr, "/home/someone/Pictures"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(config.file("user-dirs.dirs"));
        if (c.userDirsLine)
            config.write("user-dirs.dirs", std::string("# written by a test\n") + c.userDirsLine + "\n");
        ScopedEnvironment environment;
        environment.set("GRAFONA_PICTURES_DIR", c.own);
        environment.set("XDG_PICTURES_DIR", c.xdg);
        environment.set("XDG_CONFIG_HOME", config.path().c_str());
        environment.set("HOME", "/home/someone");
        EXPECT_EQ(userPicturesDirectory(), c.expected) << (c.userDirsLine ? c.userDirsLine : "no file");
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
