// The facade's notification rules: the remote switch and days, and which of the maker's apps on
// a device asks for permission.

#include "PlovioManager.h"

#include "FrameworkDefaults.h"
#include "notifications/RegisteredAppCount.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "Log.h"
#include "foundation/StringPieces.h"
#include "foundation/UserDefaults.h"
#include "services/LocalNotificationCenter.h"

namespace {

// Index of the piece getBundleIdEnding returns, the third dot-separated piece: "a.b.c.d" gives
// "c".
constexpr std::size_t kBundleIdEndingPiece = 2;

void logDays(const std::vector<std::string>& days)
{
    std::string list;
    for (const std::string& day : days)
        list += (list.empty() ? "" : ", ") + day;
    lmLog("notifications_fixed_days (%s)", lmLoggable(list).c_str());
}

} // namespace

bool PlovioManager::shouldEnableNotifications() const
{
    const RemoteConfigManager& config = *RemoteConfigManager::shared();
    logDays(config.notificationsFixedDaysArray());
    // The days are logged on every call; a missing switch means notifications are off.
    return config.configNotificationsEnabled().value_or(false);
}

std::vector<std::string> PlovioManager::dayOneNotificationsEnabled() const
{
    std::vector<std::string> days = RemoteConfigManager::shared()->notificationsFixedDaysArray();
    logDays(days);
    return days;
}

bool PlovioManager::shouldRegisterForNotifications() const
{
    // A missing ending never equals the constant, so such apps fall through to the count rule.
    if (getBundleIdEnding() == kAlwaysRegisteringApp)
        return true;
    const std::optional<int64_t> count = registeredAppCount(keychain_);
    // An unreadable count asks for permission; for example, a count of 2 means another app already
    // asked, so this one does not.
    return !count || *count <= 0;
}

void PlovioManager::didRegisterForNotifications()
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // The defaults flag makes the count go up once per install, while the count itself lives in
    // the keychain's shared access group.
    if (defaults->boolForKey(kDidRegisterForNotificationsKey))
        return;
    storeDefault("PlovioManager", kDidRegisterForNotificationsKey, true);
    // The flag is already set, so a failed increment is not retried later.
    if (!incrementRegisteredAppCount(keychain_))
        lmLog("PlovioManager: the registered apps' count could not be written");
}

void PlovioManager::countNotificationRegistrationIfAuthorized()
{
    // The strong reference keeps the facade alive until the settings callback runs.
    LocalNotificationCenter::shared().getNotificationSettings([self = LMRef<PlovioManager>(this)](NotificationAuthorizationStatus status) {
        if (status == NotificationAuthorizationStatus::Authorized)
            self->didRegisterForNotifications();
    });
}

std::optional<std::string> PlovioManager::getBundleIdEnding() const
{
    std::vector<std::string> pieces = nonEmptyPieces(Bundle::mainBundle().bundleIdentifier(), '.');
    // "a.b" yields two pieces, which is too few, so there is no ending.
    if (pieces.size() <= kBundleIdEndingPiece)
        return std::nullopt;
    return std::move(pieces[kBundleIdEndingPiece]);
}
