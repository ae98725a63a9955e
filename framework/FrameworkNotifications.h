#pragma once
// Names the framework's parts post to each other on the default centre, with no sender and no
// user information.

inline constexpr const char* kWidgetStatusUpdatedNotification = "WidgetStatusUpdated";
inline constexpr const char* kWidgetTimerUpdatedNotification = "WidgetTimerUpdated";
inline constexpr const char* kGDPRAcceptedNotification = "GDPRAcceptedNotification";
inline constexpr const char* kMissingAppIconWasDownloadedNotification = "MissingAppIconWasDownloaded";
inline constexpr const char* kParentalGatePassedNotification = "ParentalGatePassed";
