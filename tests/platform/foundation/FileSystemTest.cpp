/*
 * Tests the file-system helpers: atomic saves that write a temporary file, flush it and rename it
 * over the target; new files that take the first free name; the user's data and pictures folders
 * chosen from the environment; bounded reads that refuse anything but regular files; folder
 * listing; and removal of temporaries left by unfinished saves. The test binary defines its own
 * fsync, so a FlushHook can watch or fail each flush of a regular file during a save. Cases that
 * could block or that change the process's user run in a child process with a time limit.
 */
#include "foundation/FileSystem.h"

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using FlushFunction = std::function<int(int fd)>;

// While set, what an fsync of a regular file does in place of the system's; the test binary's own
// fsync (below) asks it. Folders and other descriptors always reach the system. Atomic, as a
// worker left by another test may flush at any time.
std::atomic<const FlushFunction*> regularFileFlush{nullptr};

} // namespace

// The platform library calls fsync through the dynamic linker, which finds this definition in the
// executable before the C library's: a test sees each flush and can make one fail.
extern "C" int fsync(int fd)
{
    // A failed fstat, or a descriptor that isn't a regular file, goes to the system flush.
    struct stat info {};
    // Acquire pairs with the hook's store, so a flush on another thread sees a fully built
    // function.
    const FlushFunction* flush = regularFileFlush.load(std::memory_order_acquire);
    if (flush && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        return (*flush)(fd);
    // The system call is made directly; calling fsync here would reach this same definition again.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Routes the regular files' flushes to `flush` for its lifetime.
class FlushHook {
public:
    // The global points at this object's own member, so the hook must outlive every flush it
    // handles and can't be copied. The destructor clears the global whatever it holds, so only one
    // hook may be alive at a time.
    explicit FlushHook(FlushFunction flush) : flush_(std::move(flush)) { regularFileFlush.store(&flush_); }
    ~FlushHook() { regularFileFlush.store(nullptr); }
    FlushHook(const FlushHook&) = delete;
    FlushHook& operator=(const FlushHook&) = delete;

private:
    FlushFunction flush_;
};

// Reads up to 64 bytes from offset 0 with pread, leaving the descriptor's file offset alone; an
// error or an empty file gives "".
std::string contentOf(int fd)
{
    std::string content(64, '\0');
    const ssize_t got = ::pread(fd, content.data(), content.size(), 0);
    content.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return content;
}

// Keeps the permission bits, setuid, setgid and sticky included; a failed stat leaves the zeroed
// struct and gives 0.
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
    // The failed replace leaves only the folder, with no temporary file beside it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("target")));

    // Replacing an existing regular file twice works, and no temporary files are left.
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
    // The own-folder variable wins over everything. Without it, each folder is its own name under
    // XDG_DATA_HOME, or under HOME/.local/share when that is unset too. The shared variable
    // affects only the shared folder.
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

TEST(UserDataDirectoryTest, WithoutHomeTheUserDatabaseGivesTheHomeFolderAndWithoutEitherTheLogSaysWhere)
{
    TempFolder config, current;
    ScopedEnvironment environment;
    for (const char* name : {"HOME", "GRAFONA_DATA_DIR", "GRAFONA_SHARED_DIR", "XDG_DATA_HOME", "GRAFONA_PICTURES_DIR",
                             "XDG_PICTURES_DIR"})
        environment.set(name, nullptr);
    // An empty config folder, so no user-dirs file can choose the pictures folder.
    environment.set("XDG_CONFIG_HOME", config.path().c_str());  // no user-dirs file
    const passwd* user = ::getpwuid(::getuid());
    // HOME is unset, so the home folder must come from the user database entry of the real user.
    ASSERT_TRUE(user && user->pw_dir && user->pw_dir[0] == '/') << "the tests run as a user the database knows";
    const std::string home = user->pw_dir;
    EXPECT_EQ(homeDirectory(), home);
    EXPECT_EQ(userDataDirectory(), home + "/.local/share/grafona");
    EXPECT_EQ(sharedDataDirectory(), home + "/.local/share/ostrevan");
    EXPECT_EQ(userPicturesDirectory(), home + "/Pictures");

    // A user the database does not know (only root may become one): the current folder, logged.
    if (::geteuid() != 0)
        return;
    const std::string here = std::filesystem::canonical(current.path()).string();
    // The child runs as an unknown user in `here` and exits 0 only if the data folder lies under
    // `here` and exactly one log line says so, naming that folder.
    const auto code = exitCodeAsUnknownUserWithin(kHangLimit, here, [&] {
        CaptureLog log;
        const bool placed = userDataDirectory() == here + "/.local/share/grafona";
        const bool said = log.lines().size() == 1 && log.contains("no home folder") && log.contains(here);
        return placed && said ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0));
}

TEST(UserPicturesDirectoryTest, EnvironmentThenUserDirsFileThenHome)
{
    TempFolder config;
    struct Case {
        const char* own;
        const char* xdg;
        std::optional<std::string> userDirsLine;  // none: no user-dirs file
        std::string expected;
    };
    // Precedence: own variable, then XDG_PICTURES_DIR, then the user-dirs file, then
    // HOME/Pictures. The NUL string is given its length, 31 bytes, because a plain literal would
    // stop at the NUL.
    const Case cases[] = {
        {"/tmp/own", "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/own"},
        {nullptr, "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/xdg"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/someone/Bilder"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        // Only the two forms the file may hold count; anything else falls back to ~/Pictures.
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"relative\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/home/someone/Pictures"},
        // A NUL would cut the path short wherever it is used.
        {nullptr, nullptr, std::string("XDG_PICTURES_DIR=\"/srv/pho\0tos\"", 31), "/home/someone/Pictures"},
        {nullptr, nullptr, std::nullopt, "/home/someone/Pictures"},
    };
    for (const auto& c : cases) {
        // The file is removed before every case, so the case without one really has none.
        std::filesystem::remove(config.file("user-dirs.dirs"));
        if (c.userDirsLine)
            config.write("user-dirs.dirs", "# written by a test\n" + *c.userDirsLine + "\n");
        ScopedEnvironment environment;
        environment.set("GRAFONA_PICTURES_DIR", c.own);
        environment.set("XDG_PICTURES_DIR", c.xdg);
        environment.set("XDG_CONFIG_HOME", config.path().c_str());
        environment.set("HOME", "/home/someone");
        EXPECT_EQ(userPicturesDirectory(), c.expected) << c.userDirsLine.value_or("no file");
    }

    // A huge stray file (sparse here) is not read.
    config.write("user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/photos\"\n");
    // 1 MiB plus one byte, 1048577 bytes; though a valid line sits at the start, the whole file is
    // refused and the fallback used.
    std::filesystem::resize_file(config.file("user-dirs.dirs"), (size_t(1) << 20) + 1);
    ScopedEnvironment environment;
    environment.set("GRAFONA_PICTURES_DIR", nullptr);
    environment.set("XDG_PICTURES_DIR", nullptr);
    environment.set("XDG_CONFIG_HOME", config.path().c_str());
    environment.set("HOME", "/home/someone");
    EXPECT_EQ(userPicturesDirectory(), "/home/someone/Pictures");
}

TEST(AtomicFileTest, AReplacedFileKeepsItsModeAndANewOneGetsTheModeAsked)
{
    TempFolder folder;
    struct Case {
        NewFileMode mode;
        mode_t umask;
        mode_t expected;
    };
    // OwnerOnly gives 0600 whatever the umask. UserUmask gives 0666 without the umask bits: 022
    // gives 0644, 002 gives 0664, 077 gives 0600. An existing file keeps its 0640 in every case.
    const Case cases[] = {
        {NewFileMode::OwnerOnly, 022, 0600},
        {NewFileMode::UserUmask, 022, 0644},
        {NewFileMode::UserUmask, 002, 0664},
        {NewFileMode::UserUmask, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        // The umask holds only around the writes and is restored before the checks, so it can't
        // leak into later cases.
        const mode_t saved = ::umask(c.umask);
        std::filesystem::remove(folder.file("fresh.txt"));
        ASSERT_TRUE(writeFileAtomically(folder.file("fresh.txt"), "new", c.mode));
        const std::string named = writeNewFileAtomically(folder.path(), [](int) { return "named.txt"; }, 1, "new", c.mode);
        folder.write("shared.txt", "old");
        ::chmod(folder.file("shared.txt").c_str(), 0640);
        ASSERT_TRUE(writeFileAtomically(folder.file("shared.txt"), "new", c.mode));
        ::umask(saved);

        EXPECT_EQ(permissions(folder.file("fresh.txt")), c.expected);
        EXPECT_EQ(permissions(named), c.expected);
        std::filesystem::remove(named);
        EXPECT_EQ(folder.read("shared.txt"), "new");
        EXPECT_EQ(permissions(folder.file("shared.txt")), 0640u);
    }
}

TEST(AtomicFileTest, ANewFileTakesTheFirstFreeNameAndNeverReplacesOne)
{
    TempFolder folder;
    folder.write("IMG_1.png", "taken");
    folder.write("IMG_2.png", "taken too");
    // Attempt 0 gives IMG_1.png, 1 gives IMG_2.png, 2 gives IMG_3.png.
    const auto name = [](int attempt) { return "IMG_" + std::to_string(attempt + 1) + ".png"; };

    // With five attempts the first free name is IMG_3.png; the taken files keep their bytes.
    EXPECT_EQ(writeNewFileAtomically(folder.path(), name, 5, "picture", NewFileMode::OwnerOnly), folder.file("IMG_3.png"));
    EXPECT_EQ(folder.read("IMG_3.png"), "picture");
    EXPECT_EQ(folder.read("IMG_1.png"), "taken");
    EXPECT_EQ(folder.read("IMG_2.png"), "taken too");

    CaptureLog log;
    // With three attempts every name is taken, so the result is "", something is logged, and
    // nothing new is written.
    EXPECT_EQ(writeNewFileAtomically(folder.path(), name, 3, "another", NewFileMode::OwnerOnly), "");
    EXPECT_TRUE(log.contains("taken"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"IMG_1.png", "IMG_2.png", "IMG_3.png"}));
}

TEST(FileReadingTest, OnlyRegularFilesAreReadAndNoneBlocks)
{
    TempFolder folder;
    folder.write("plain", "content");
    folder.write("empty", "");
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t maxBytes;
        const char* expected;  // the content, or null: refused
        const char* reason;
    };
    // The limit includes its end: 7 bytes of "content" pass with a limit of 7 and are refused with
    // 6.
    const Case cases[] = {
        {folder.file("plain"), SIZE_MAX, "content", ""},
        {folder.file("plain"), 7, "content", ""},
        {folder.file("plain"), 6, nullptr, "larger than 6 bytes"},
        {folder.file("empty"), SIZE_MAX, "", ""},
        // A pseudo-file states no size and yields what it likes: one byte past the statement stops it.
        {"/proc/self/maps", SIZE_MAX, nullptr, "yields more than the 0 bytes it states"},
        {folder.file("fifo"), SIZE_MAX, nullptr, "not a regular file"},
        {folder.path(), SIZE_MAX, nullptr, "not a regular file"},
        {folder.file("missing"), SIZE_MAX, nullptr, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A reader that blocks on the FIFO would hang: the child is killed and the case fails.
        const auto code = exitCodeWithin(kHangLimit, [&] {
            std::string bytes, reason, streamReason;
            const bool read = readWholeFile(c.path, bytes, &reason, c.maxBytes);
            // The unique_ptr closes any stream it was given with fclose; only whether it opened is
            // kept.
            const bool streamOpened = std::unique_ptr<FILE, int (*)(FILE*)>(
                                          openFileStreamForReading(c.path, &streamReason, c.maxBytes), std::fclose) != nullptr;
            const bool readAsExpected = c.expected ? read && bytes == c.expected : !read && reason == c.reason;
            // The stream opener looks only at what the file states: a pseudo-file opens.
            std::error_code error;
            // The expected opening from what the file states: regular, and a stated size within
            // the limit. The error_code overloads keep a missing path from throwing.
            const bool opens = std::filesystem::is_regular_file(c.path, error) && std::filesystem::file_size(c.path, error) <= c.maxBytes;
            const bool openedAsExpected = opens ? streamOpened : !streamOpened && streamReason == c.reason;
            return readAsExpected && openedAsExpected ? 0 : 1;
        });
        EXPECT_EQ(code, std::optional<int>(0));
    }
}

TEST(FileReadingTest, TheStartOfAFileIsReadAloneAndAShorterFileWhole)
{
    TempFolder folder;
    folder.write("plain", "content");
    std::string bytes, reason;
    // With a limit of 3 only the first three bytes are read; with 100 the whole 7-byte file.
    EXPECT_TRUE(readFileStart(folder.file("plain"), 3, bytes));
    EXPECT_EQ(bytes, "con");
    EXPECT_TRUE(readFileStart(folder.file("plain"), 100, bytes));
    EXPECT_EQ(bytes, "content");
    EXPECT_FALSE(readFileStart(folder.path(), 3, bytes, &reason));
    EXPECT_EQ(reason, "not a regular file");
}

TEST(FolderListingTest, AnEntryWhoseTypeCannotBeReadIsListedWithoutOne)
{
    TempFolder folder;
    folder.write("photo.jpg", "x");
    std::filesystem::create_directories(folder.file("Album"));
    std::filesystem::create_symlink("loop.jpg", folder.file("loop.jpg"));  // ELOOP on every look
    std::filesystem::create_symlink("Album", folder.file("link"));
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::map<std::string, std::pair<bool, bool>> types;  // name: directory, regular file
    // Starts as "unset", so the check below proves the listing overwrote it with "" on success.
    std::string problem = "unset";
    forEachFolderEntry(
        folder.path(),
        [&](const FolderEntry& entry) { types[std::string(entry.name())] = {entry.isDirectory(), entry.isRegularFile()}; },
        &problem);
    EXPECT_EQ(problem, "");
    // The link to Album counts as a directory, so links are followed. The looping link and the
    // FIFO count as neither a directory nor a regular file, and all are still listed.
    EXPECT_EQ(types, (std::map<std::string, std::pair<bool, bool>>{
                         {"Album", {true, false}}, {"link", {true, false}}, {"loop.jpg", {false, false}},
                         {"photo.jpg", {false, true}}, {"pipe", {false, false}}}));

    const auto visitNothing = [](const FolderEntry&) {};
    forEachFolderEntry(folder.file("photo.jpg"), visitNothing, &problem);
    EXPECT_EQ(problem, "Not a directory");
    forEachFolderEntry(folder.file("missing"), visitNothing, &problem);
    // A missing folder lists nothing and reports no problem, while a regular file reports "Not a
    // directory".
    EXPECT_EQ(problem, "") << "a folder not made yet is an empty one";
}

TEST(AtomicFileTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile)
{
    TempFolder folder;
    folder.write("saved.bin", "old");
    ::chmod(folder.file("saved.bin").c_str(), 0640);
    CaptureLog log;
    {
        // The limit holds only in this block, so the checks after it run without it.
        FileSizeLimit full(1024);
        EXPECT_FALSE(writeFileAtomically(folder.file("saved.bin"), std::string(4096, 'n')));
    }
    EXPECT_TRUE(log.contains("File too large")) << (log.lines().empty() ? "" : log.lines()[0]);
    // The failed save leaves the old bytes, the 0640 mode and no temporary file.
    EXPECT_EQ(folder.read("saved.bin"), "old");
    EXPECT_EQ(permissions(folder.file("saved.bin")), 0640u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"saved.bin"});
}

TEST(AtomicFileTest, TheNewBytesReachTheDiskBeforeTheirNameReplacesTheOldFile)
{
    TempFolder folder;
    folder.write("saved.txt", "old");
    std::vector<std::pair<std::string, std::string>> flushed;  // (file's bytes, target's bytes)
    {
        // Records at each regular-file flush the flushed file's bytes and the target's bytes, then
        // really flushes.
        FlushHook hook([&](int fd) {
            flushed.emplace_back(contentOf(fd), folder.read("saved.txt"));
            return static_cast<int>(::syscall(SYS_fsync, fd));
        });
        ASSERT_TRUE(writeFileAtomically(folder.file("saved.txt"), "new"));
    }
    // Exactly one flush, holding "new" while the target still held "old", so the flush came before
    // the rename.
    EXPECT_EQ(flushed, (std::vector<std::pair<std::string, std::string>>{{"new", "old"}}));
    EXPECT_EQ(folder.read("saved.txt"), "new");
}

TEST(AtomicFileTest, AFailedFlushIsAFailedSaveThatLeavesTheOldFile)
{
    TempFolder folder;
    folder.write("saved.txt", "old");
    CaptureLog log;
    {
        // Every flush of a regular file fails with EIO.
        FlushHook hook([](int) {
            errno = EIO;
            return -1;
        });
        EXPECT_FALSE(writeFileAtomically(folder.file("saved.txt"), "new"));
    }
    // The save fails, its log carries the error's text, and the target keeps its old bytes with no
    // temporary file left.
    EXPECT_TRUE(log.contains("Input/output error"));
    EXPECT_EQ(folder.read("saved.txt"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"saved.txt"});
}

TEST(AtomicFileTest, TemporaryFilesOfUnfinishedSavesGoAtTheNextSaveToTheFolder)
{
    TempFolder folder;
    const std::string unfinished[] = {".photo.png.tmp-a1B2c3", ".Preferences.plist.tmp-ZZZZZZ"};
    const std::string kept[] = {
        ".photo.png.tmp-d4E5f6",  // locked: a save in another process is still writing it
        "photo.png.tmp-a1B2c3",   // not hidden: not one of ours
        ".photo.png.tmp-a1B2",    // too short
        ".photo.png.tmp-a1B2c!",  // not a name we make
        ".photo.png.tmp.a1B2c3",  // other separator
    };
    for (const auto& name : unfinished)
        folder.write(name, "half");
    for (const auto& name : kept)
        folder.write(name, "other");
    // The exclusive flock marks this temporary as in use by another save, so cleanup must skip it.
    const int live = ::open(folder.file(kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    CaptureLog log;
    // Saving another file in the same folder removes the unfinished temporaries there.
    ASSERT_TRUE(writeFileAtomically(folder.file("other.txt"), "x"));
    ::close(live);

    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("other.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
    // One log line for each temporary removed.
    EXPECT_EQ(log.lines().size(), std::size(unfinished));

    // With the descriptor closed the lock is gone, so this call removes the temporary it once
    // skipped.
    removeUnfinishedSaves(folder.path());  // no longer locked
    expected.erase(std::find(expected.begin(), expected.end(), kept[0]));
    EXPECT_EQ(folder.entries(), expected);
}

// Whoever wrote into the folder chose the names: each shows on one line without its control
// characters, and past the first few the leftovers are only counted.
TEST(AtomicFileTest, LeftoversShowOnOneLineEachAndManyAreCounted)
{
    TempFolder folder;
    folder.write(".x\n\x1b[2JLumara: forged.tmp-a1B2c3", "half");
    CaptureLog forged;
    removeUnfinishedSaves(folder.path());
    ASSERT_EQ(forged.lines().size(), 1u);
    // The newline and the other control character each show as a space, so the whole name stays on
    // one log line.
    EXPECT_TRUE(forged.contains("/.x  [2JLumara: forged.tmp-a1B2c3, left by an unfinished save"))
        << forged.lines()[0];

    // Twenty leftovers, more than the log names one by one.
    for (int i = 0; i < 20; ++i)
        folder.write(lmFormat(".p%02d.png.tmp-a1B2c3", i), "half");
    CaptureLog many;
    removeUnfinishedSaves(folder.path());
    EXPECT_TRUE(folder.entries().empty());
    ASSERT_EQ(many.lines().size(), 6u) << "five names and the count";
    // The last line gives the total, all twenty, not only those left unnamed.
    EXPECT_EQ(many.lines()[5], "FileSystem: removed 20 files in all from " + folder.path() + ", left by unfinished saves");
}

} // namespace
