// Hostile stored files, read the way the program reads its own at start: a property list nested
// far too deep behind closing tags in a comment, one with a million keys, one with as many values
// as a list may hold, one as large as a list file may be, a binary one whose one 8 MB data object
// is referenced 63 times (loaded and saved as the user defaults are at start, and as the keychain
// group's store when a counter in it is read and changed), and repeating
// reminders dated 1970 and year 1 that a start moves on to their next date. Prints the median time of each and the
// process's peak resident size after each, so that each case is best run on its own (under
// /usr/bin/time -v for the peak of the whole run).
//
//   stored_files_bench [--runs N] [--case NAME]
//
// The files are written into a temporary folder of the bench's own.

#include "CaseOptions.h"
#include "Median.h"
#include "TemporaryFolder.h"

#include "foundation/PropertyList.h"
#include "foundation/StoredPropertyList.h"
#include "foundation/UserDefaults.h"
#include "services/Keychain.h"
#include "services/LocalNotificationCenter.h"
#include "services/LocalNotificationStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

std::string repeated(const std::string& text, size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string deepBehindAComment()
{
    return "<plist><!--" + repeated("</array>", 200'000) + "-->" + repeated("<array>", 200'200) +
           repeated("</array>", 200'200) + "</plist>";
}

std::string dictionaryOfKeys(size_t keys)
{
    std::string bytes = "<plist><dict>";
    for (size_t i = 0; i < keys; ++i)
        bytes += "<key>" + std::to_string(i) + "</key><true/>";
    return bytes + "</dict></plist>";
}

std::string largestString()
{
    const std::string frame = "<plist><string></string></plist>";
    return "<plist><string>" + std::string(kMaxPropertyListFileBytes - frame.size(), 'a') + "</string></plist>";
}

void appendBigEndian(std::string& bytes, uint64_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

// A binary list: a dictionary whose one key holds an array of 63 references to one 8 MB data
// object, about 8 MB in all.
std::string sharedData()
{
    constexpr uint32_t kDataBytes = 8'000'000;
    constexpr int kReferences = 63;
    std::vector<std::string> objects = {"\xD1\x01\x02", "\x54" "blob",
                                        std::string("\xAF\x10") + char(kReferences) + std::string(kReferences, '\3')};
    std::string data = "\x4F\x12";
    appendBigEndian(data, kDataBytes, 4);
    objects.push_back(data + std::string(kDataBytes, 'x'));
    std::string bytes = "bplist00";
    std::string offsets;
    for (const std::string& object : objects) {
        appendBigEndian(offsets, bytes.size(), 4);
        bytes += object;
    }
    const size_t tableAt = bytes.size();
    bytes += offsets + std::string(6, '\0') + '\4' + '\1';
    for (uint64_t field : {uint64_t{objects.size()}, uint64_t{0}, uint64_t{tableAt}})
        appendBigEndian(bytes, field, 8);
    return bytes;
}

// A minute-repeating reminder from `fireDate`, left by a run whose user declined reminders, so
// that the start moves it on without showing it.
void leaveReminder(const std::string& folder, double fireDate)
{
    setenv("GRAFONA_DATA_DIR", folder.c_str(), 1);
    LocalNotificationState state;
    state.status = NotificationAuthorizationStatus::Denied;
    LocalNotification reminder;
    reminder.fireDate = fireDate;
    reminder.repeatInterval = NotificationRepeat::Minute;
    reminder.alertBody = "Every minute";
    state.scheduled.push_back(reminder);
    if (!writeLocalNotificationState(state, localNotificationStorePath()))
        std::exit(1);
}

struct Case {
    const char* name;
    std::function<void(const std::string& folder)> setUp;
    std::function<void(const std::string& folder)> run;
};

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

Case storedListCase(const char* name, std::function<std::string()> bytes)
{
    return {name, [bytes](const std::string& folder) { writeFile(folder + "/Preferences.plist", bytes()); },
            [](const std::string& folder) { (void)readStoredDictionary(folder + "/Preferences.plist"); }};
}

// The user defaults' start: load, one change, save.
Case startCase(const char* name, std::function<std::string()> bytes)
{
    return {name, [bytes](const std::string& folder) { writeFile(folder + "/" + UserDefaults::kFileName, bytes()); },
            [](const std::string& folder) {
                UserDefaults::resetStandardUserDefaults(folder);
                UserDefaults::standardUserDefaults()->setInteger("activeCount", 1);
                if (!UserDefaults::standardUserDefaults()->synchronize())
                    std::fprintf(stderr, "the user defaults were not saved\n");
                UserDefaults::resetStandardUserDefaults();
            }};
}

// The keychain group's store: a value read, then a counter changed.
Case keychainCase(const char* name, std::function<std::string()> bytes)
{
    return {name,
            [bytes](const std::string& folder) {
                setenv("GRAFONA_SHARED_DIR", folder.c_str(), 1);
                std::filesystem::create_directories(Keychain::folderPath());
                writeFile(Keychain("bench", "group.bench").filePath(), bytes());
            },
            [](const std::string&) {
                Keychain keychain("bench", "group.bench");
                (void)keychain.objectForKey("count");
                if (!keychain.setInteger("count", 1))
                    std::fprintf(stderr, "the keychain store was not saved\n");
            }};
}

Case reminderCase(const char* name, double fireDate)
{
    return {name, [fireDate](const std::string& folder) { leaveReminder(folder, fireDate); },
            [](const std::string&) {
                LocalNotificationCenter::shared().reset();
                LocalNotificationCenter::shared().deliverDueNotifications();
            }};
}

long peakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const CaseOptions options = parseCaseOptions(argc, argv, 5);
    const std::vector<Case> cases = {
        storedListCase("deep-behind-comment", deepBehindAComment),
        storedListCase("million-keys", [] { return dictionaryOfKeys(1'000'000); }),
        storedListCase("most-values", [] { return dictionaryOfKeys((kMaxPropertyListValues - 2) / 2); }),
        storedListCase("largest-string", largestString),
        startCase("shared-data-start", sharedData),
        keychainCase("shared-data-keychain", sharedData),
        reminderCase("minute-reminder-1970", 0),
        reminderCase("minute-reminder-year-1", -62'135'596'800),
    };
    const std::filesystem::path folder = scratchFolderOrExit("stored_files_bench");
    std::printf("%-24s %12s %14s\n", "case", "median ms", "peak RSS KiB");
    for (const Case& c : cases) {
        if (options.skips(c.name))
            continue;
        std::filesystem::create_directories(folder);
        std::vector<double> seconds;
        for (int run = 0; run < options.runs; ++run) {
            c.setUp(folder.string());
            const auto start = std::chrono::steady_clock::now();
            c.run(folder.string());
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        std::printf("%-24s %12.1f %14ld\n", c.name, median(seconds) * 1000, peakResidentKilobytes());
        std::filesystem::remove_all(folder);
    }
    return 0;
}
