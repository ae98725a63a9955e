/*
 * Tests Keychain, a store of string, number and bool values kept per service and access group in a
 * property-list file named after the group under the folder that GRAFONA_SHARED_DIR names. The
 * fixture points that variable at a new temporary folder before each test, so every test starts
 * with no store at all. A Keychain object keeps nothing of its own between calls, so a second
 * object on the same group sees what the first wrote. The tests cover writes from two processes,
 * file modes, damaged and unreadable stores, read-only folders, value types and group names.
 */
#include "services/Keychain.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A dotted name with no slash and no leading dot passes the plain-name check tested at the end;
// the store file is named after it.
constexpr const char* kGroup = "com.ostrevan.shared";

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override { environment_.set("GRAFONA_SHARED_DIR", data_.path().c_str()); }

    // Masks with 07777 so the file-type bits drop out, e.g. a regular file's 0100600 compares as
    // 0600. EXPECT rather than ASSERT because gtest's ASSERT cannot return a value; on failure the
    // zeroed struct gives 0.
    static mode_t modeOf(const std::string& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    TempFolder data_;
    ScopedEnvironment environment_;
};

TEST_F(KeychainTest, ValuesRoundTripPerServiceAndGroup)
{
    Keychain prefs("plovio_prefs", kGroup);
    // A missing key reads as an empty result, not as a default value.
    EXPECT_FALSE(prefs.objectForKey("kIsExistingOstrevanPortfolioUser"));

    ASSERT_TRUE(prefs.setBool("kIsExistingOstrevanPortfolioUser", true));
    ASSERT_TRUE(prefs.setInteger("kNumberOfAppsRegistered_Prod", -3));
    ASSERT_TRUE(prefs.setDouble("ratio", 0.25));
    ASSERT_TRUE(prefs.setString("name", "Tintaro ✓"));

    // A fresh object on the same group reads what the first one wrote: the file is the store.
    Keychain again("plovio_prefs", kGroup);
    EXPECT_EQ(again.objectForKey("kIsExistingOstrevanPortfolioUser"), PropertyValue(true));
    EXPECT_EQ(again.objectForKey("kNumberOfAppsRegistered_Prod"), PropertyValue(-3));
    EXPECT_EQ(again.objectForKey("ratio"), PropertyValue(0.25));
    EXPECT_EQ(again.objectForKey("name"), PropertyValue("Tintaro ✓"));

    // Keys are scoped by service and group alike; a different value of either sees nothing.
    EXPECT_FALSE(Keychain("other_service", kGroup).objectForKey("name"));
    EXPECT_FALSE(Keychain("plovio_prefs", "another.group").objectForKey("name"));

    // A removal through one object is seen through the other, and keys beside the removed one
    // stay.
    ASSERT_TRUE(again.removeObjectForKey("name"));
    EXPECT_FALSE(prefs.objectForKey("name"));
    EXPECT_EQ(prefs.objectForKey("ratio"), PropertyValue(0.25));
}

TEST_F(KeychainTest, StoreIsOwnerOnly)
{
    // A folder made earlier with open permissions is closed up too.
    ASSERT_EQ(::mkdir(Keychain::folderPath().c_str(), 0755), 0);
    // Writing the first value is what creates the store and tightens the folder made at 0755
    // above.
    Keychain prefs("plovio_prefs", kGroup);
    ASSERT_TRUE(prefs.setBool("kTermsHaveBeenAccepted", true));

    EXPECT_EQ(modeOf(Keychain::folderPath()), 0700u);
    EXPECT_EQ(modeOf(prefs.filePath()), 0600u);
    // Writes leave a lock file beside the store, and it is owner-only too.
    EXPECT_EQ(modeOf(prefs.filePath() + ".lock"), 0600u);
}

TEST_F(KeychainTest, TwoProcessesIncrementingOneCounterLoseNoUpdate)
{
    constexpr int kIncrements = 60;
    const auto increment = [] {
        Keychain prefs("plovio_prefs", kGroup);
        for (int i = 0; i < kIncrements; ++i) {
            // update reads the current value (null when absent) and writes what the closure
            // returns. If the read and the write were not done under one lock, the two processes
            // would overwrite each other's increments and the total would fall short.
            const bool written = prefs.update("kNumberOfAppsRegistered_Prod", [](const auto& current) {
                return PropertyValue(current ? current->integerValue() + 1 : 1);
            });
            if (!written)
                return false;
        }
        return true;
    };

    // The child uses _exit so gtest's exit handlers and buffered output are not run a second time
    // in the forked copy.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(increment() ? 0 : 1);
    const bool parentWrote = increment();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_TRUE(parentWrote);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto count = Keychain("plovio_prefs", kGroup).objectForKey("kNumberOfAppsRegistered_Prod");
    ASSERT_TRUE(count);
    // 60 increments from each process, 120 in all, only if none was lost.
    EXPECT_EQ(count->integerValue(), 2 * kIncrements);
}

TEST_F(KeychainTest, ADamagedStoreIsMovedAsideWholeAndAFreshOneTakesItsPlace)
{
    Keychain prefs("plovio_prefs", kGroup);
    ASSERT_TRUE(prefs.setInteger("kNumberOfAppsRegistered_Prod", 2));
    const std::string store = "Keychains/" + std::string(kGroup) + ".plist";
    // Truncated property list: the dict and plist elements are never closed.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>plovio_prefs</key>";
    data_.write(store, damaged);

    CaptureLog log;
    EXPECT_FALSE(prefs.objectForKey("kNumberOfAppsRegistered_Prod"));
    EXPECT_TRUE(log.contains("moved aside"));
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(Keychain::folderPath()))
        if (entry.path().filename().string().starts_with(std::string(kGroup) + ".plist.corrupt-"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    // The substr strips the temporary folder and its separator because data_.read takes a path
    // relative to it; the moved file must match the damaged bytes exactly.
    EXPECT_EQ(data_.read(aside[0].substr(data_.path().size() + 1)), damaged);

    EXPECT_TRUE(prefs.setInteger("kNumberOfAppsRegistered_Prod", 3));
    EXPECT_EQ(prefs.objectForKey("kNumberOfAppsRegistered_Prod"), PropertyValue(3));
}

TEST_F(KeychainTest, AStoreThatCannotBeReadIsLeftAloneAndNothingIsWritten)
{
    Keychain prefs("plovio_prefs", kGroup);
    ASSERT_TRUE(prefs.setInteger("kNumberOfAppsRegistered_Prod", 2));
    const std::string store = prefs.filePath();
    ASSERT_TRUE(std::filesystem::remove(store));
    // A folder where the file should be is unreadable rather than damaged: it is not moved aside,
    // and writes are refused so that nothing replaces it.
    std::filesystem::create_directory(store);  // not a regular file

    CaptureLog log;
    EXPECT_FALSE(prefs.objectForKey("kNumberOfAppsRegistered_Prod"));
    EXPECT_FALSE(prefs.setInteger("kNumberOfAppsRegistered_Prod", 3));
    EXPECT_TRUE(std::filesystem::is_directory(store));
    EXPECT_TRUE(log.contains("cannot read"));
}

TEST_F(KeychainTest, AStoreInAFolderTheUserCannotWriteIsRead)
{
    Keychain prefs("plovio_prefs", kGroup);
    ASSERT_TRUE(prefs.setString("name", "kept"));
    // The file becomes world-readable and the folders traversable, but the Keychain folder is 0555
    // so another user may not create or open files in it, and the lock file stays 0600.
    ASSERT_EQ(::chmod(prefs.filePath().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(data_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Keychain::folderPath().c_str(), 0555), 0);
    // The lock file is there, but the user may not open it.
    const auto code = exitCodeAsUnprivilegedUser([&prefs] {
        // Exit code 1 means the read failed, 2 that the write went through; only 0 passes.
        if (prefs.objectForKey("name") != PropertyValue("kept"))
            return 1;
        return prefs.setString("name", "changed") ? 2 : 0;
    });
    // Permissions are restored before the checks so that a failed expectation still leaves the
    // folder writable for cleanup.
    ASSERT_EQ(::chmod(Keychain::folderPath().c_str(), 0700), 0);
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_EQ(prefs.objectForKey("name"), PropertyValue("kept"));
}

TEST_F(KeychainTest, OnlyStringsNumbersAndBoolsAreStored)
{
    Keychain prefs("plovio_prefs", kGroup);
    CaptureLog log;
    // An array is refused: update returns false and the key stays absent.
    EXPECT_FALSE(prefs.update("list", [](const auto&) { return PropertyValue(PropertyValue::Array{1, 2}); }));
    EXPECT_FALSE(prefs.objectForKey("list"));
}

TEST_F(KeychainTest, AccessGroupMustBeAPlainName)
{
    // Each of these names, with a parent step, a leading dot, a slash or nothing at all, must trip
    // the assertion naming it.
    for (const char* group : {"../escape", ".hidden", "a/b", ""})
        EXPECT_LM_ASSERT(Keychain("plovio_prefs", group),
                         std::string("Keychain access group must be a plain name: ") + group);
}

} // namespace
