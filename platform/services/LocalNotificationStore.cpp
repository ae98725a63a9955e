/*
 * Converts LocalNotificationState to and from a property-list dictionary with three top-level
 * keys, one of which is an array holding one dictionary per reminder. Reading is lenient: a
 * missing key takes a zero or empty default, an out-of-range number falls back to a default enum
 * value, and an entry that is not a dictionary is skipped with a log line. No state is returned
 * only when loadStoredDictionary gives nothing. Writing rebuilds the whole dictionary from the
 * state and creates the parent folder first.
 */
#include "LocalNotificationStore.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "foundation/PropertyList.h"
#include "foundation/StoredPropertyList.h"

#include <filesystem>

namespace {

// These key strings are what earlier runs wrote; files already on disk read back only while the
// strings stay the same.
constexpr const char* kFileName = "LocalNotifications.plist";
constexpr const char* kScheduledKey = "Scheduled";
constexpr const char* kStatusKey = "AuthorizationStatus";
constexpr const char* kTypesKey = "RegisteredTypes";

constexpr const char* kFireDateKey = "FireDate";
constexpr const char* kTimeZoneKey = "TimeZone";
constexpr const char* kRepeatKey = "RepeatInterval";
constexpr const char* kBodyKey = "AlertBody";
constexpr const char* kActionKey = "AlertAction";
constexpr const char* kSoundKey = "SoundName";
constexpr const char* kBadgeKey = "ApplicationIconBadgeNumber";
constexpr const char* kUserInfoKey = "UserInfo";

PropertyValue encode(const LocalNotification& notification)
{
    // The repeat interval and the status are stored as plain integers; repeatIn and statusIn turn
    // them back into enums.
    return PropertyValue::Dictionary{
        {kFireDateKey, notification.fireDate},
        {kTimeZoneKey, notification.timeZone},
        {kRepeatKey, static_cast<int64_t>(notification.repeatInterval)},
        {kBodyKey, notification.alertBody},
        {kActionKey, notification.alertAction},
        {kSoundKey, notification.soundName},
        {kBadgeKey, notification.applicationIconBadgeNumber},
        {kUserInfoKey, notification.userInfo},
    };
}

std::string stringIn(const PropertyValue& entry, const char* key)
{
    const PropertyValue* value = entry.find(key);
    // A missing key gives the empty string rather than failing the entry.
    return value ? value->stringValue() : std::string();
}

int64_t integerIn(const PropertyValue& entry, const char* key)
{
    const PropertyValue* value = entry.find(key);
    // A missing key gives 0.
    return value ? value->integerValue() : 0;
}

NotificationRepeat repeatIn(const PropertyValue& entry)
{
    const int64_t stored = integerIn(entry, kRepeatKey);
    // A stored value outside 0 to Year, such as -1 or 99, becomes None rather than an enum value
    // the type does not name.
    if (stored < 0 || stored > static_cast<int64_t>(NotificationRepeat::Year))
        return NotificationRepeat::None;
    return static_cast<NotificationRepeat>(stored);
}

NotificationAuthorizationStatus statusIn(const PropertyValue& state)
{
    const int64_t stored = integerIn(state, kStatusKey);
    // The same guard for the status: an unknown number reads as NotDetermined, so the user would
    // be asked again.
    if (stored < 0 || stored > static_cast<int64_t>(NotificationAuthorizationStatus::Authorized))
        return NotificationAuthorizationStatus::NotDetermined;
    return static_cast<NotificationAuthorizationStatus>(stored);
}

LocalNotification decode(const PropertyValue& entry)
{
    LocalNotification notification;
    // Without a stored date, fireDate keeps the default of a newly constructed LocalNotification.
    if (const PropertyValue* date = entry.find(kFireDateKey))
        notification.fireDate = date->doubleValue();
    notification.timeZone = stringIn(entry, kTimeZoneKey);
    notification.repeatInterval = repeatIn(entry);
    notification.alertBody = stringIn(entry, kBodyKey);
    notification.alertAction = stringIn(entry, kActionKey);
    notification.soundName = stringIn(entry, kSoundKey);
    notification.applicationIconBadgeNumber = integerIn(entry, kBadgeKey);
    // userInfo is taken only when the stored value is a dictionary; otherwise it stays at its
    // default.
    if (const PropertyValue* info = entry.find(kUserInfoKey); info && info->dictionary())
        notification.userInfo = *info->dictionary();
    return notification;
}

// The reminders of the stored list. Whatever in it is not one is skipped with one line naming the
// file, and the other reminders and settings stay in use.
std::vector<LocalNotification> scheduledIn(const PropertyValue& stored, const std::string& path)
{
    std::vector<LocalNotification> scheduled;
    const PropertyValue* entries = stored.find(kScheduledKey);
    // A state without the key simply has no reminders, without a log line.
    if (!entries)
        return scheduled;
    if (!entries->array()) {
        lmLog("Notifications: %s: %s is not an array; no reminders read from it", lmLoggablePath(path).c_str(), kScheduledKey);
        return scheduled;
    }
    size_t skipped = 0;
    // The bad entries are counted, so one log line covers them all however many there are.
    for (const PropertyValue& entry : *entries->array()) {
        if (entry.dictionary())
            scheduled.push_back(decode(entry));
        else
            ++skipped;
    }
    if (skipped > 0)
        lmLog("Notifications: %s: %zu entries of %s are not dictionaries; skipped", lmLoggablePath(path).c_str(), skipped,
              kScheduledKey);
    return scheduled;
}

} // namespace

std::string localNotificationStorePath()
{
    return userDataDirectory() + "/" + kFileName;
}

std::optional<LocalNotificationState> readLocalNotificationState(const std::string& path)
{
    // No dictionary means the file is there but unreadable; that passes on as no state, and the
    // center then keeps this run in memory only.
    std::optional<PropertyValue::Dictionary> entries = loadStoredDictionary(path, "Notifications");
    if (!entries)
        return std::nullopt;
    const PropertyValue stored(std::move(*entries));
    LocalNotificationState state;
    state.status = statusIn(stored);
    // The conversion to uint32_t keeps the low 32 bits, so a stored 4294967301 (2^32 + 5) reads as
    // 5.
    state.registeredTypes = static_cast<uint32_t>(integerIn(stored, kTypesKey));
    // The path is passed only so the log lines can name the file.
    state.scheduled = scheduledIn(stored, path);
    return state;
}

bool writeLocalNotificationState(const LocalNotificationState& state, const std::string& path)
{
    PropertyValue::Array scheduled;
    // Reminders are written in list order, so the order scheduled survives across runs.
    for (const LocalNotification& notification : state.scheduled)
        scheduled.push_back(encode(notification));
    const PropertyValue stored = PropertyValue::Dictionary{
        {kScheduledKey, std::move(scheduled)},
        {kStatusKey, static_cast<int64_t>(state.status)},
        {kTypesKey, static_cast<int64_t>(state.registeredTypes)},
    };
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The && stops at a failed folder creation, so the file is not attempted; either failure ends
    // in the log line below.
    if (makeDirectories(folder) && writePropertyListFile(stored, path))
        return true;
    lmLog("Notifications: could not save the reminders to %s", lmLoggablePath(path).c_str());
    return false;
}
