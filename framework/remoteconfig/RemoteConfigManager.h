#pragma once
// The framework's remote settings: each key of the remote-configuration client read into a
// typed property, set up once per process with defaults from "config.plist", fetched again on
// every refresh and return to the foreground. Main thread.

#include "QVExport.h"
#include "catalogue/PlovioItem.h"
#include "cloud/RemoteConfig.h"

#include "LMObject.h"
#include "ui/ImageView.h"

#include <optional>
#include <string>
#include <vector>

class QV_EXPORT RemoteConfigManager : public LMObject {
public:
    // The one manager; the first call makes it and so sets up remote configuration.
    static RemoteConfigManager* shared();
    // Forgets the manager and the set-up flag, as in a new process (tests).
    static void purgeShared();

    // Once per process: the client, its defaults, the first reading of every key, then a fetch.
    void setupRemoteConfig();
    // Reads every key into its property.
    void updateConfigValues();
    // Fetches and activates again; nothing without a client.
    void refresh();
    // The fetch completion: whatever the fetch's outcome, reads every key again and posts
    // "WidgetStatusUpdated".
    void applyFetchedRemoteConfig();

    // The app catalogue decoded from `configPlovioAppsJson`; nothing without one.
    std::optional<std::vector<PlovioItem>> getPlovioItemsArray() const;
    // Loads the cross-promotion icon from `url` into `crossPromoIconImageView`; a failed load
    // empties the view.
    void fetchImageForCrossPromoIcon(const std::string& url);
    ImageView* crossPromoIconImageView() const { return crossPromoIconImageView_.get(); }

    RemoteConfig* remoteConfig() const { return remoteConfig_.get(); }

    const std::vector<std::string>& notificationsFixedDaysArray() const { return notificationsFixedDaysArray_; }
    const std::vector<std::string>& voteItems() const { return voteItems_; }
    const std::string& configCrossPromoTargetUrl() const { return configCrossPromoTargetUrl_; }
    const std::optional<std::string>& configCrossPromoIconUrl() const { return configCrossPromoIconUrl_; }
    std::optional<bool> configNotificationsEnabled() const { return configNotificationsEnabled_; }
    std::optional<bool> configQVWidgetIsEnabled() const { return configQVWidgetIsEnabled_; }
    const std::optional<std::string>& configQVWidgetLaunchApp() const { return configQVWidgetLaunchApp_; }
    const std::optional<std::string>& configPlovioAppsJson() const { return configPlovioAppsJson_; }
    std::optional<double> configQVWidgetNextAppLaunchTimestamp() const { return configQVWidgetNextAppLaunchTimestamp_; }
    bool configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio() const { return configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio_; }
    bool configShowBrasslaneAdvertInEndScene() const { return configShowBrasslaneAdvertInEndScene_; }
    bool configShowBrasslanePopupOnPlayPress() const { return configShowBrasslanePopupOnPlayPress_; }
    const std::string& configBrasslaneIntroSceneAdvertFilename() const { return configBrasslaneIntroSceneAdvertFilename_; }
    const std::string& configBrasslaneEndSceneAdvertFilename() const { return configBrasslaneEndSceneAdvertFilename_; }
    const std::string& configBrasslaneAdvertSubTitleLabel() const { return configBrasslaneAdvertSubTitleLabel_; }
    const std::string& configBrasslaneAdvertTitleLabel() const { return configBrasslaneAdvertTitleLabel_; }
    bool configEnableReviewPromptOnHomeButton() const { return configEnableReviewPromptOnHomeButton_; }
    bool configEnableReviewPromptOnCrumbs() const { return configEnableReviewPromptOnCrumbs_; }
    bool configEnableReviewPromptOnResume() const { return configEnableReviewPromptOnResume_; }
    bool configPlovioCrashReportingEnabled() const { return configPlovioCrashReportingEnabled_; }
    bool configPlovioAnalyticsEnabled() const { return configPlovioAnalyticsEnabled_; }
    bool configPlovioEnsureCompletedOncePriorToReview() const { return configPlovioEnsureCompletedOncePriorToReview_; }
    bool configGrafonaOnSaveRatingPromptEnabled() const { return configGrafonaOnSaveRatingPromptEnabled_; }
    bool configGrafonaEarlyRatingPromptEnabled() const { return configGrafonaEarlyRatingPromptEnabled_; }
    bool configGrafonaFourResumesRatingPromptEnabled() const { return configGrafonaFourResumesRatingPromptEnabled_; }
    bool configBrasslaneShowIconAdvertsAlways() const { return configBrasslaneShowIconAdvertsAlways_; }

    static constexpr const char* kNotificationsEnabledKey = "plovio_notifications_enabled";
    static constexpr const char* kCrashReportingEnabledKey = "plovio_crash_reporting_enabled";
    static constexpr const char* kDefaultsFileName = "config";

protected:
    RemoteConfigManager() = default;

private:
    void readAdvertKeys();
    void readReviewKeys();
    void readCollectionSwitches();
    void readWidgetKeys();
    void readLists();
    void readGrafonaKeys();
    void logDefaultsList() const;
    RemoteConfigValue value(const char* key) const;
    void fetch();

    LMRef<RemoteConfig> remoteConfig_;
    std::vector<std::string> notificationsFixedDaysArray_;
    std::vector<std::string> voteItems_;
    std::string configCrossPromoTargetUrl_;
    std::optional<std::string> configCrossPromoIconUrl_;
    LMRef<ImageView> crossPromoIconImageView_ = ImageView::imageView();
    std::optional<bool> configNotificationsEnabled_;
    std::optional<bool> configQVWidgetIsEnabled_;
    std::optional<std::string> configQVWidgetLaunchApp_;
    std::optional<std::string> configPlovioAppsJson_;
    std::optional<double> configQVWidgetNextAppLaunchTimestamp_;
    bool configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio_ = true;
    bool configShowBrasslaneAdvertInEndScene_ = true;
    bool configShowBrasslanePopupOnPlayPress_ = false;
    std::string configBrasslaneIntroSceneAdvertFilename_ = "bl_cornerad_1.png";
    std::string configBrasslaneEndSceneAdvertFilename_ = "bl_cornerad_3.png";
    std::string configBrasslaneAdvertSubTitleLabel_ =
        "Safe • No Ads • No In-App Costs • No External Links • Kid-Friendly • Learn through Play";
    std::string configBrasslaneAdvertTitleLabel_ = "22+ Games in 1 App";
    bool configEnableReviewPromptOnHomeButton_ = true;
    bool configEnableReviewPromptOnCrumbs_ = true;
    bool configEnableReviewPromptOnResume_ = true;
    bool configPlovioCrashReportingEnabled_ = false;
    bool configPlovioAnalyticsEnabled_ = false;
    bool configPlovioEnsureCompletedOncePriorToReview_ = true;
    bool configGrafonaOnSaveRatingPromptEnabled_ = false;
    bool configGrafonaEarlyRatingPromptEnabled_ = false;
    bool configGrafonaFourResumesRatingPromptEnabled_ = false;
    bool configBrasslaneShowIconAdvertsAlways_ = false;
};
