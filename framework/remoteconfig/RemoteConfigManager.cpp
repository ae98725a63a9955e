/*
 * Holds the app's remote settings as typed fields read from a RemoteConfig client. The shared
 * instance is built lazily, and building it runs setupRemoteConfig once until purgeShared. Setup
 * loads the bundled defaults, logs the defaults file's key names, fills every field from the
 * client's current values and starts a fetch. When a fetch completes, applyFetchedRemoteConfig
 * rereads every field and posts the widget status notification. Each field is read through
 * value(), which gives an empty RemoteConfigValue when there is no client.
 */
#include "remoteconfig/RemoteConfigManager.h"

#include "FrameworkBundle.h"
#include "FrameworkNotifications.h"
#include "catalogue/RemoteImageLoader.h"
#include "cloud/EventSink.h"

#include "LMSingleton.h"
#include "Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

#include <algorithm>

namespace {

// Holds the shared manager; purgeShared empties it.
constinit LMSingleton<RemoteConfigManager> gShared;
// Keeps setup to one run even if a second manager is built; only purgeShared resets it.
bool gRemoteConfigSetupDone = false;  // main thread
constexpr size_t kLoggedVoteItems = 10;

const char* text(bool value)
{
    return value ? "true" : "false";
}

// Key names only: the values may be the maker's private settings.
std::string keyNames(const PropertyValue::Dictionary& dictionary)
{
    std::string names;
    for (const auto& [key, value] : dictionary)
        names += (names.empty() ? "" : ", ") + key;
    return names;
}

}  // namespace

RemoteConfigManager* RemoteConfigManager::shared()
{
    return gShared.instance([] {
        LMRef<RemoteConfigManager> manager = LMRef<RemoteConfigManager>::adopt(new RemoteConfigManager);
        // Setup runs while the singleton is still being made, which is why fetch must never
        // complete inside its own call.
        manager->setupRemoteConfig();
        return manager;
    });
}

void RemoteConfigManager::purgeShared()
{
    gShared.purge();
    gRemoteConfigSetupDone = false;
}

void RemoteConfigManager::setupRemoteConfig()
{
    if (gRemoteConfigSetupDone)
        return;
    gRemoteConfigSetupDone = true;
    // May be null; every later read checks remoteConfig_ or goes through value().
    remoteConfig_ = RemoteConfig::remoteConfig();
    // The client's settings stay as they are: a new settings object would hold the same values.
    if (remoteConfig_)
        remoteConfig_->setDefaultsFromPlistFileName(kDefaultsFileName);
    logDefaultsList();
    // Fields are filled before the fetch, so callers get values as soon as shared() returns.
    updateConfigValues();
    fetch();
}

void RemoteConfigManager::logDefaultsList() const
{
    lmLog("testbundle");
    std::optional<Bundle> bundle = FrameworkBundle::find();
    // The resource path is logged only through lmLoggablePath.
    lmLog("%s", bundle ? lmLoggablePath(bundle->resourcePath()).c_str() : "none");
    const std::string path = bundle ? bundle->pathForResource(kDefaultsFileName, "plist") : "";
    // An empty path, from a missing bundle or file, skips the read.
    std::optional<PropertyValue> list = path.empty() ? std::nullopt : readPropertyListFile(path);
    if (!list || !list->dictionary()) {
        lmLog("couldn't fine config");
        return;
    }
    lmLog("got config");
    lmLog("%s", lmLoggable(keyNames(*list->dictionary()), kLoggedPathCharacters).c_str());
}

RemoteConfigValue RemoteConfigManager::value(const char* key) const
{
    return remoteConfig_ ? remoteConfig_->configValueForKey(key) : RemoteConfigValue();
}

void RemoteConfigManager::updateConfigValues()
{
    configNotificationsEnabled_ = value(kNotificationsEnabledKey).boolValue();
    readAdvertKeys();
    readReviewKeys();
    readCollectionSwitches();
    configPlovioEnsureCompletedOncePriorToReview_ = value("plovio_ensure_completed_once_prior_to_review").boolValue();
    configCrossPromoTargetUrl_ = value("plovio_cross_promo_target_url").stringValue();
    configCrossPromoIconUrl_ = value("plovio_cross_promo_icon_url").stringValue();
    // Starts an image load on every update, including the one after each fetch.
    fetchImageForCrossPromoIcon(*configCrossPromoIconUrl_);
    configBrasslaneShowIconAdvertsAlways_ = value("configBrasslaneShowIconAdvertsAlways").boolValue();
    readWidgetKeys();
    readLists();
    readGrafonaKeys();
}

void RemoteConfigManager::readAdvertKeys()
{
    configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio_ =
        value("configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio").boolValue();
    configShowBrasslaneAdvertInEndScene_ = value("configShowBrasslaneAdvertInEndScene").boolValue();
    configShowBrasslanePopupOnPlayPress_ = value("configShowBrasslanePopupOnPlayPress").boolValue();
    configBrasslaneIntroSceneAdvertFilename_ = value("configBrasslaneIntroSceneAdvertFilename").stringValue();
    configBrasslaneEndSceneAdvertFilename_ = value("configBrasslaneEndSceneAdvertFilename").stringValue();
    configBrasslaneAdvertSubTitleLabel_ = value("configBrasslaneAdvertSubTitleLabel").stringValue();
    configBrasslaneAdvertTitleLabel_ = value("configBrasslaneAdvertTitleLabel").stringValue();
}

void RemoteConfigManager::readReviewKeys()
{
    configEnableReviewPromptOnHomeButton_ = value("enable_review_prompt_on_home_button").boolValue();
    configEnableReviewPromptOnCrumbs_ = value("enable_review_prompt_on_crumbs").boolValue();
    configEnableReviewPromptOnResume_ = value("enable_review_prompt_on_resume").boolValue();
}

// Set on every update, also when the value did not change.
void RemoteConfigManager::readCollectionSwitches()
{
    // Each flag goes straight to its collector, so a fetched false turns collection off at once.
    configPlovioCrashReportingEnabled_ = value(kCrashReportingEnabledKey).boolValue();
    EventSink::crashReporter().setCollectionEnabled(configPlovioCrashReportingEnabled_);
    configPlovioAnalyticsEnabled_ = value("plovio_analytics_enabled").boolValue();
    EventSink::analytics().setCollectionEnabled(configPlovioAnalyticsEnabled_);
}

void RemoteConfigManager::readWidgetKeys()
{
    configQVWidgetLaunchApp_ = value("qvwidget_launch_app").stringValue();
    // An unset launch time is no launch time, not the start of 1970.
    const RemoteConfigValue launch = value("qvwidget_next_app_launch_timestamp");
    // Example: an unset key gives an empty string and nullopt, while "12.5" gives 12.5.
    configQVWidgetNextAppLaunchTimestamp_ =
        launch.stringValue().empty() ? std::nullopt : std::optional<double>(launch.numberValue());
    configQVWidgetIsEnabled_ = value("qvwidget_is_enabled").boolValue();
    configPlovioAppsJson_ = value("plovio_apps").stringValue();
}

// Rebuilt, never appended to.
void RemoteConfigManager::readLists()
{
    notificationsFixedDaysArray_ = value("notifications_fixed_days").listValue();
    voteItems_ = value("qvwidget_vote_items").listValue();
    // The list comes from the server, which may send many items: the log shows the first few.
    const size_t logged = std::min(voteItems_.size(), kLoggedVoteItems);
    for (size_t i = 0; i < logged; ++i)
        lmLog("voteItem  %s", lmLoggable(voteItems_[i]).c_str());
    if (voteItems_.size() > logged)
        lmLog("voteItem  ... %zu items in all", voteItems_.size());
}

void RemoteConfigManager::readGrafonaKeys()
{
    configGrafonaOnSaveRatingPromptEnabled_ = value("config_grafona_on_save_rating_prompt_enabled").boolValue();
    configGrafonaEarlyRatingPromptEnabled_ = value("config_grafona_early_rating_prompt_enabled").boolValue();
    configGrafonaFourResumesRatingPromptEnabled_ = value("config_grafona_four_resumes_rating_prompt_enabled").boolValue();
    lmLog("configGrafonaOnSaveRatingPromptEnabled %s", text(configGrafonaOnSaveRatingPromptEnabled_));
    lmLog("configGrafonaEarlyRatingPromptEnabled %s", text(configGrafonaEarlyRatingPromptEnabled_));
    lmLog("configGrafonaFourResumesRatingPromptEnabled %s", text(configGrafonaFourResumesRatingPromptEnabled_));
    // Ends the group with an empty log line.
    lmLog("%s", "");
}

void RemoteConfigManager::refresh()
{
    // Only fetches again; the setup flag plays no part.
    fetch();
}

// The completion is posted by the client, never run inside this call: it may run while the
// shared manager is still being made, when asking for it would wait on its own lock.
void RemoteConfigManager::fetch()
{
    // Without a client there is no fetch and so no notification.
    if (!remoteConfig_)
        return;
    // The completion holds a strong reference to the manager until it runs; the status and error
    // are ignored, so fields are reread even after a failed fetch.
    remoteConfig_->fetchAndActivate([self = LMRef<RemoteConfigManager>(this)](RemoteConfigFetchAndActivateStatus, const std::string&) {
        self->applyFetchedRemoteConfig();
    });
}

void RemoteConfigManager::applyFetchedRemoteConfig()
{
    updateConfigValues();
    // Posted after the update, so observers read the new values.
    NotificationCenter::defaultCenter()->post(kWidgetStatusUpdatedNotification);
}

std::optional<std::vector<PlovioItem>> RemoteConfigManager::getPlovioItemsArray() const
{
    // nullopt until the apps key has been read; after that the decoder decides the result.
    if (!configPlovioAppsJson_)
        return std::nullopt;
    return decodePlovioItems(*configPlovioAppsJson_);
}

void RemoteConfigManager::fetchImageForCrossPromoIcon(const std::string& url)
{
    // The image view is captured by value, so the completion sets the same view the load started
    // for.
    loadImageIntoView(*crossPromoIconImageView_, url, [view = crossPromoIconImageView_](Image* image, const std::string& error) {
        // On an error the image is cleared rather than leaving an earlier one shown.
        view->setImage(error.empty() ? image : nullptr);
        lmLog("got image");
    });
}
