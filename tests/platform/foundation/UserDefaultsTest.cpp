/*
 * Tests the shared UserDefaults store, pointed at a temporary folder. They check that typed
 * readers coerce stored property values, that registered values fill in without being saved, and
 * that changes reach the file at the end of a main-loop turn, on synchronize or on reset, merged
 * with what the file holds by then. Further tests cover damaged or unreadable files, odd kinds of
 * entry at the file or lock path, and folders that cannot be written. Cases that could hang, need
 * another user or need their own process run in child processes, judged by exit code.
 */
#include "foundation/FileSystem.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include "BinaryPropertyListBytes.h"
#include "ChildProcess.h"
#include "NoFreeFileDescriptors.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // Each test starts with the store reading and writing only inside its own temporary folder.
    void SetUp() override { UserDefaults::resetStandardUserDefaults(folder.path()); }
    // Resetting with no folder drops the test's store. Both TempFolder members are destroyed after
    // TearDown, so their folders still exist while pending changes are written.
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }

    UserDefaults& defaults() { return *UserDefaults::standardUserDefaults(); }
    // Drops the shared store (writing what is pending) and loads it again from the file.
    UserDefaults& reloaded()
    {
        UserDefaults::resetStandardUserDefaults(folder.path());
        return defaults();
    }
    // Reads the file directly, bypassing the store, so it gives an empty optional until something
    // has been saved (see 555).
    std::optional<PropertyValue> storedFile() { return readPropertyListFile(folder.file(UserDefaults::kFileName)); }

    TempFolder folder;
    TempFolder other;  // outlives TearDown, which writes what a test left pending
};

TEST_F(UserDefaultsTest, TypedReadersCoerceStoredValues)
{
    // One stored value and what each of the four typed readers should return for it.
    struct Case {
        PropertyValue stored;
        bool asBool;
        int64_t asInteger;
        float asFloat;
        std::string asString;
    };
    // For example, "12" reads as integer 12, and "3.5" as integer 3 and float 3.5. "YES" and "y"
    // read as true but as integer 0, "no" reads false, 0.25 reads true but as integer 0, and data
    // reads as false, 0 and "".
    const Case cases[] = {
        {PropertyValue(true), true, 1, 1, "1"},
        {PropertyValue(false), false, 0, 0, "0"},
        {PropertyValue(2), true, 2, 2, "2"},
        {PropertyValue(0.25), true, 0, 0.25f, "0.25"},
        {PropertyValue("12"), true, 12, 12, "12"},
        {PropertyValue("YES"), true, 0, 0, "YES"},
        {PropertyValue("y"), true, 0, 0, "y"},
        {PropertyValue("no"), false, 0, 0, "no"},
        {PropertyValue("3.5"), true, 3, 3.5f, "3.5"},
        {PropertyValue(PropertyValue::Data{1, 2}), false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        defaults().setObject("key", c.stored);
        // Labels a failure with the case's expected string.
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(defaults().boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults().integerForKey("key"), c.asInteger);
        EXPECT_FLOAT_EQ(defaults().floatForKey("key"), c.asFloat);
        EXPECT_EQ(defaults().stringForKey("key"), c.asString);
    }
}

// Counters read back from the file: one more, held at the largest integer, and saved.
TEST_F(UserDefaultsTest, IncrementedCountersStopAtTheLargestInteger)
{
    // 41 becomes 42, and INT64_MAX and INT64_MAX - 1 both end at INT64_MAX. A string too long for
    // 64 bits and 1e300 clamp to the maximum, and -1e300 clamps to INT64_MIN, then gains one. NaN
    // counts as 0, so it gives 1.
    const std::pair<PropertyValue, int64_t> cases[] = {
        {PropertyValue(41), 42},
        {PropertyValue(INT64_MAX), INT64_MAX},
        {PropertyValue(INT64_MAX - 1), INT64_MAX},
        {PropertyValue("99999999999999999999"), INT64_MAX},
        {PropertyValue(1e300), INT64_MAX},
        {PropertyValue(-1e300), INT64_MIN + 1},
        {PropertyValue(std::numeric_limits<double>::quiet_NaN()), 1},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.stringValue());
        ASSERT_TRUE(writePropertyListFile(PropertyValue::Dictionary{{"count", stored}}, folder.file(UserDefaults::kFileName)));
        // The first reload loads the file just written and increments it. The second reset writes
        // that pending increment and loads again, so the value is checked from the file.
        EXPECT_EQ(reloaded().incrementIntegerForKey("count"), expected);
        EXPECT_EQ(reloaded().objectForKey("count"), PropertyValue(expected));
    }
    // A key absent from the file counts up from zero.
    EXPECT_EQ(defaults().incrementIntegerForKey("absent"), 1);
}

TEST_F(UserDefaultsTest, MissingKeysReadAsZeroNoAndEmpty)
{
    // An absent key gives an empty optional rather than a default value.
    EXPECT_FALSE(defaults().objectForKey("absent"));
    EXPECT_FALSE(defaults().boolForKey("absent"));
    EXPECT_EQ(defaults().integerForKey("absent"), 0);
    EXPECT_EQ(defaults().doubleForKey("absent"), 0);
    EXPECT_EQ(defaults().stringForKey("absent"), "");
}

TEST_F(UserDefaultsTest, RegisteredValuesFillInButAreNeverStored)
{
    // Registered values answer only while nothing is set. Once "hue" is removed, reads fall back
    // to its registered 0.1.
    defaults().registerDefaults({{"volume", PropertyValue(0.5)}, {"hue", PropertyValue(0.1)}});
    defaults().setDouble("hue", 0.7);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("volume"), 0.5);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("hue"), 0.7);
    defaults().removeObjectForKey("hue");
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("hue"), 0.1);
    defaults().setBool("flag", true);
    ASSERT_TRUE(defaults().synchronize());
    // Only the value that was set reaches the file; neither registered value does.
    EXPECT_EQ(*storedFile(), PropertyValue(PropertyValue::Dictionary{{"flag", PropertyValue(true)}}));
}

TEST_F(UserDefaultsTest, ValuesSurviveAReloadAndTheWriteLeavesNoTemporaryFile)
{
    defaults().setBool("isFirstTime", true);
    defaults().setInteger("aboutCount2", 4);
    defaults().setFloat("sat", 0.75f);
    defaults().setObject("list", PropertyValue::Array{PropertyValue("a")});
    ASSERT_TRUE(defaults().synchronize());
    // After the save the folder holds just the file and its ".lock", with no leftover file from
    // the write.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{UserDefaults::kFileName, std::string(UserDefaults::kFileName) + ".lock"}));

    UserDefaults& again = reloaded();
    EXPECT_TRUE(again.boolForKey("isFirstTime"));
    EXPECT_EQ(again.integerForKey("aboutCount2"), 4);
    EXPECT_FLOAT_EQ(again.floatForKey("sat"), 0.75f);
    EXPECT_EQ(*again.objectForKey("list"), PropertyValue(PropertyValue::Array{PropertyValue("a")}));
}

TEST_F(UserDefaultsTest, ASaveThatChangesNothingLeavesTheFileAlone)
{
    defaults().setObject("isFirstTime", PropertyValue(std::string("set")));
    ASSERT_TRUE(defaults().synchronize());
    // Dated far back, so that a replacement would show in its time.
    const std::string path = folder.file(UserDefaults::kFileName);
    // Sets both access and modification times to zero seconds.
    const timespec epoch[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), epoch, 0), 0);

    // The same value again, from this store and from a fresh one: the file is not replaced.
    defaults().setObject("isFirstTime", PropertyValue(std::string("set")));
    EXPECT_TRUE(defaults().synchronize());
    // The reset inside reloaded() has nothing changed to write, and the fresh store's equal value
    // must not rewrite either. The modification time still being zero shows the file was not
    // replaced.
    reloaded().setObject("isFirstTime", PropertyValue(std::string("set")));
    EXPECT_TRUE(defaults().synchronize());
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 0);

    // A different value is saved.
    defaults().setObject("isFirstTime", PropertyValue(std::string("again")));
    ASSERT_TRUE(defaults().synchronize());
    EXPECT_EQ(reloaded().stringForKey("isFirstTime"), "again");
}

TEST_F(UserDefaultsTest, AStoredDateAfter2069SurvivesASave)
{
    // A hand-written XML list holding a date. Saving an unrelated key must carry the date through
    // unchanged.
    folder.write(UserDefaults::kFileName, "<plist><dict><key>until</key><date>2100-01-01T00:00:00Z</date></dict></plist>");
    defaults().setBool("other", true);
    ASSERT_TRUE(defaults().synchronize());
    // The date is expected as a count of seconds: days times 86400.
    EXPECT_EQ(*reloaded().objectForKey("until"), PropertyValue(PropertyDate{36159.0 * 86400}));
}

TEST_F(UserDefaultsTest, ChangesReachTheFileAtTheEndOfTheMainLoopTurn)
{
    defaults().setInteger("activeCount", 3);
    // Setting alone writes nothing. The save is end-of-turn work on the main loop, which
    // runUntilIdle then runs.
    EXPECT_FALSE(storedFile());
    RunLoop::main()->runUntilIdle();
    ASSERT_TRUE(storedFile());
    EXPECT_EQ(storedFile()->find("activeCount")->integerValue(), 3);
}

TEST_F(UserDefaultsTest, ResetWritesPendingChanges)
{
    defaults().setBool("paintHint", true);
    // The reset writes the pending change before the next load reads it back.
    EXPECT_TRUE(reloaded().boolForKey("paintHint"));
}

TEST_F(UserDefaultsTest, BadFileIsMovedAsideAndDefaultsStartEmpty)
{
    // Each bad file is one that fails to parse, has the wrong root type, is over the size limit or
    // grows too large when read.
    const std::string cases[] = {
        "<plist><dict><key>broken",                                                // malformed
        serializePropertyList(PropertyValue::Array{PropertyValue(1)}),             // not a dictionary
        std::string("bplist00\x00\x01", 10),                                        // truncated binary
        std::string(kMaxPropertyListFileBytes + 1, ' '),                           // too large
        sharedDataList(1 << 20, 9),                                                // 9 MiB once read
    };
    for (const auto& bytes : cases) {
        TempFolder own;
        own.write(UserDefaults::kFileName, bytes);
        // Each case has its own folder, so files moved aside by different cases never mix.
        UserDefaults::resetStandardUserDefaults(own.path());
        CaptureLog log;
        // The first read loads the file, logs one line and renames it to kFileName + ".corrupt-…"
        // with its bytes intact.
        EXPECT_FALSE(defaults().objectForKey("anything"));
        EXPECT_EQ(log.lines().size(), 1u);

        const std::vector<std::string> entries = own.entries();
        const auto aside = std::find_if(entries.begin(), entries.end(), [](const std::string& name) {
            return name.starts_with(std::string(UserDefaults::kFileName) + ".corrupt-");
        });
        ASSERT_NE(aside, entries.end());
        EXPECT_EQ(own.read(*aside), bytes);
        EXPECT_FALSE(std::filesystem::exists(own.file(UserDefaults::kFileName)));

        defaults().setBool("fresh", true);
        EXPECT_TRUE(defaults().synchronize());
        // Saving afterwards starts a new file next to the moved one.
        EXPECT_EQ(own.entries().size(), 3u);  // the bad file moved aside, the new one and its lock
        // The store points back at `folder` before `own` and its folder go away.
        UserDefaults::resetStandardUserDefaults(folder.path());
    }
}

TEST_F(UserDefaultsTest, ABadFileFoundAgainIsKeptUnderANameOfItsOwn)
{
    // Each run leaves a different damaged file. Every one must be kept under a distinct name, so
    // all three contents are found.
    for (int run = 0; run < 3; ++run) {
        other.write(UserDefaults::kFileName, "damaged " + std::to_string(run));
        UserDefaults::resetStandardUserDefaults(other.path());
        CaptureLog log;
        EXPECT_FALSE(defaults().objectForKey("anything"));
    }
    std::vector<std::string> contents;
    for (const std::string& name : other.entries())
        if (name.starts_with(std::string(UserDefaults::kFileName) + ".corrupt-"))
            contents.push_back(other.read(name));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"damaged 0", "damaged 1", "damaged 2"}));
    UserDefaults::resetStandardUserDefaults(folder.path());
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsKeptAndNeverOverwritten)
{
    const std::string preferences = other.file(UserDefaults::kFileName);
    const std::string stored = serializePropertyList(PropertyValue::Dictionary{{"kept", PropertyValue(1)}});
    // Two ways to make the file unreadable: a folder at its path, or no free descriptors. The
    // second runs only where kCanRunOutOfDescriptors holds.
    for (bool folderInItsPlace : {false, true}) {
        if (!folderInItsPlace && !kCanRunOutOfDescriptors)
            continue;
        SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "no file descriptor left");
        std::filesystem::remove_all(preferences);
        if (folderInItsPlace)
            std::filesystem::create_directory(preferences);
        else
            other.write(UserDefaults::kFileName, stored);
        UserDefaults::resetStandardUserDefaults(other.path());
        CaptureLog log;
        {
            // Descriptors are exhausted only around the first read. The later save could open
            // files, yet it must still be refused because the load failed.
            std::optional<NoFreeFileDescriptors> exhausted;
            if (!folderInItsPlace)
                exhausted.emplace();
            EXPECT_FALSE(defaults().objectForKey("kept"));
        }
        EXPECT_EQ(log.lines().size(), 1u);
        defaults().setInteger("new", 2);
        EXPECT_FALSE(defaults().synchronize());
        std::vector<std::string> left = other.entries();
        // Whether a lock file was made is not checked, so it is left out of the listing.
        std::erase(left, std::string(UserDefaults::kFileName) + ".lock");
        // Nothing was moved aside or added: only the unreadable entry remains.
        EXPECT_EQ(left, std::vector<std::string>{UserDefaults::kFileName});
        EXPECT_EQ(std::filesystem::is_directory(preferences), folderInItsPlace);
        if (!folderInItsPlace) {
            EXPECT_EQ(other.read(UserDefaults::kFileName), stored);
        }
        UserDefaults::resetStandardUserDefaults(folder.path());
    }
}

TEST_F(UserDefaultsTest, ASaveKeepsWhatAnotherProcessSavedAndARemovalIsSaved)
{
    defaults().setInteger("gone", 1);
    defaults().setInteger("kept", 2);
    ASSERT_TRUE(defaults().synchronize());

    // The store is loaded before the direct write below, so it never saw "theirs" or "also".
    UserDefaults& again = reloaded();
    // Another process saves after this one loaded.
    ASSERT_TRUE(writePropertyListFile(PropertyValue::Dictionary{{"gone", PropertyValue(1)}, {"kept", PropertyValue(2)},
                                                                {"theirs", PropertyValue(3)}, {"also", PropertyValue(4)}},
                                      folder.file(UserDefaults::kFileName)));
    // Removals are recorded and applied to what the file holds when it is saved. That drops "also"
    // even though it was never loaded, and keeps "theirs".
    again.removeObjectForKey("gone");
    again.removeObjectForKey("also");  // never seen here, removed all the same
    again.setInteger("mine", 5);
    ASSERT_TRUE(again.synchronize());

    EXPECT_EQ(storedFile(), PropertyValue(PropertyValue::Dictionary{
                                {"kept", PropertyValue(2)}, {"theirs", PropertyValue(3)}, {"mine", PropertyValue(5)}}));
    // After the save, the store also sees the other writer's keys.
    EXPECT_EQ(again.integerForKey("theirs"), 3);
}

TEST_F(UserDefaultsTest, TwoProcessesSavingAtOnceLoseNoneOfEachOthersKeys)
{
    constexpr int kSaves = 60;
    // Each child saves 60 times, one new key per save, into the same folder. Any failed save makes
    // its exit code 1.
    const auto saveKeys = [this](const std::string& prefix) {
        UserDefaults::resetStandardUserDefaults(folder.path());
        for (int i = 0; i < kSaves; ++i) {
            defaults().setInteger(prefix + std::to_string(i), i);
            if (!defaults().synchronize())
                return 1;
        }
        return 0;
    };
    // _exit ends each child without running the parent's atexit handlers or static destructors.
    pid_t children[2] {};
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0)
            ::_exit(saveKeys(i == 0 ? "first-" : "second-"));
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::optional<PropertyValue> stored = storedFile();
    ASSERT_TRUE(stored && stored->dictionary());
    // 120 keys means neither child's save wiped a key the other had saved.
    EXPECT_EQ(stored->dictionary()->size(), size_t(2 * kSaves));
    for (const char* prefix : {"first-", "second-"})
        for (int i = 0; i < kSaves; ++i)
            EXPECT_TRUE(stored->find(prefix + std::to_string(i))) << prefix << i;
}

TEST_F(UserDefaultsTest, SettingsInAFolderTheUserCannotWriteAreReadAndOnlyTheSaveFails)
{
    const std::string stored = serializePropertyList(
        PropertyValue::Dictionary{{"volume", PropertyValue(7)}, {"name", PropertyValue("kept")}});
    other.write(UserDefaults::kFileName, stored);
    ASSERT_EQ(::chmod(other.file(UserDefaults::kFileName).c_str(), 0644), 0);
    // The file stays readable, but the folder allows only reading and listing, so nothing can be
    // created or renamed in it.
    ASSERT_EQ(::chmod(other.path().c_str(), 0555), 0);
    const auto code = exitCodeAsUnprivilegedUser([this] {
        CaptureLog log;
        UserDefaults::resetStandardUserDefaults(other.path());
        // Exit codes say which step went wrong: 1 the read, 2 an unexpected log line, 3 the save
        // not refused or the new value lost.
        if (defaults().objectForKey("volume") != PropertyValue(7) || defaults().stringForKey("name") != "kept")
            return 1;
        if (!log.lines().empty())
            return 2;
        defaults().setObject("volume", PropertyValue(8));
        // The failed save logs exactly one line, and the store still answers with the unsaved 8.
        if (defaults().synchronize() || log.lines().size() != 1 || defaults().objectForKey("volume") != PropertyValue(8))
            return 3;
        return 0;
    });
    // Write permission is restored before any assertion, so the temporary folder can still be
    // removed.
    ASSERT_EQ(::chmod(other.path().c_str(), 0700), 0);
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_EQ(other.read(UserDefaults::kFileName), stored);
}

TEST_F(UserDefaultsTest, AFirstRunBeforeTheDataFolderExistsSavesItsSettings)
{
    // A nested path that does not exist yet; the save must create it.
    const std::string data = other.file("share/grafona");
    UserDefaults::resetStandardUserDefaults(data);
    defaults().setObject("isFirstTime", PropertyValue("set"));
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_EQ(readPropertyListFile(data + "/" + UserDefaults::kFileName),
              PropertyValue(PropertyValue::Dictionary{{"isFirstTime", PropertyValue("set")}}));
    UserDefaults::resetStandardUserDefaults(folder.path());
}

TEST_F(UserDefaultsTest, AFIFOInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(other.file(UserDefaults::kFileName).c_str(), 0600), 0);
    // Runs in a child bounded by kHangLimit, so a blocking open of the FIFO fails the case instead
    // of hanging.
    const auto code = exitCodeWithin(kHangLimit, [this] {
        CaptureLog log;
        UserDefaults::resetStandardUserDefaults(other.path());
        defaults().setInteger("new", 2);
        const bool refused = !defaults().synchronize() && log.contains("not a regular file");
        UserDefaults::resetStandardUserDefaults(folder.path());
        return refused ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0));
    struct stat info {};
    ASSERT_EQ(::lstat(other.file(UserDefaults::kFileName).c_str(), &info), 0);
    // The FIFO is left in place and not replaced by a file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(UserDefaultsTest, SomethingElseThanAFileAtTheLockIsReadAroundWithoutWaitingAndSavesFail)
{
    const std::string stored = serializePropertyList(PropertyValue::Dictionary{{"volume", PropertyValue(7)}});
    other.write(UserDefaults::kFileName, stored);
    other.write("elsewhere", "");
    const std::string lock = other.file(std::string(UserDefaults::kFileName) + ".lock");
    // Three kinds of entry that are not a plain file, each placed at the lock path.
    const std::pair<const char*, std::function<int()>> cases[] = {
        {"FIFO", [&] { return ::mkfifo(lock.c_str(), 0600); }},
        {"symbolic link", [&] { return ::symlink(other.file("elsewhere").c_str(), lock.c_str()); }},
        {"folder", [&] { return ::mkdir(lock.c_str(), 0700); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // Clears the previous case's lock entry before making the next one.
        std::filesystem::remove(lock);
        ASSERT_EQ(make(), 0);
        // A lock opened blocking would wait on the FIFO for ever: the child is killed and the case fails.
        const auto code = exitCodeWithin(kHangLimit, [this] {
            CaptureLog log;
            UserDefaults::resetStandardUserDefaults(other.path());
            // Reading goes ahead without a lock and logs the lock path; saving is then refused.
            if (defaults().objectForKey("volume") != PropertyValue(7)
                || !log.contains("without a lock: the lock " + other.path()))
                return 1;
            defaults().setInteger("new", 2);
            if (defaults().synchronize() || !log.contains("cannot save"))
                return 2;
            UserDefaults::resetStandardUserDefaults(folder.path());
            return 0;
        });
        EXPECT_EQ(code, std::optional<int>(0));
        EXPECT_EQ(other.read(UserDefaults::kFileName), stored);
        // The symbolic link's target is left empty, so the lock was not written through it.
        EXPECT_EQ(other.read("elsewhere"), "");
    }
}

TEST_F(UserDefaultsTest, FailedWriteKeepsChangesPending)
{
    other.write("not-a-folder", "x");
    // The store's folder is really a regular file, so nothing can be created inside it.
    UserDefaults::resetStandardUserDefaults(other.file("not-a-folder"));
    CaptureLog log;
    defaults().setInteger("hue", 1);
    EXPECT_FALSE(defaults().synchronize());
    // The change stays in memory after the failed write, and the file at the folder's path keeps
    // its "x".
    EXPECT_EQ(defaults().integerForKey("hue"), 1);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(other.read("not-a-folder"), "x");
}

} // namespace
