#pragma once
// The process's one application object: its state as the system sees it, the delegate that
// hears the life-cycle events, and the process-wide flags the system shows (badge, status bar,
// network activity, idle timer), and the key window. The events themselves come from
// ApplicationDriver. Main thread.

#include "ApplicationDelegate.h"
#include "services/URLOpener.h"
#include "ui/Window.h"

#include <cstdint>
#include <string>

enum class ApplicationState : int32_t { Active = 0, Inactive = 1, Background = 2 };

// Posted on the default notification centre after the delegate was called, with the application
// as sender; the launch notification carries the launch options as user information.
inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";

// Keys of the launch options.
inline constexpr const char* kApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

// The URL of this program's page in the system settings. No settings program takes it here, so
// opening it does nothing.
inline constexpr const char* kApplicationOpenSettingsURLString = "app-settings:";

class Application {
public:
    static Application& sharedApplication();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application holds its delegate for the life of the process.
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(LMRef<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // The window that takes keyboard focus and that screens present from (see Window).
    Window* keyWindow() const { return Window::keyWindow(); }

    // Inactive until the launch has become active.
    ApplicationState applicationState() const { return state_; }

    int64_t applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int64_t number) { badgeNumber_ = number; }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }

    bool isNetworkActivityIndicatorVisible() const { return networkActivityVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityVisible_ = visible; }

    // Recorded only: there is no push service here, so the answer (a token or an error) arrives
    // when a driver delivers one.
    void registerForRemoteNotifications() { registeredForRemoteNotifications_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }

    // Opening URLs in other programs (see URLOpener for what passes).
    bool canOpenURL(const std::string& url) const { return urlOpener_.canOpenURL(url); }
    bool openURL(const std::string& url) { return urlOpener_.openURL(url); }
    URLOpener& urlOpener() { return urlOpener_; }

private:
    friend class ApplicationDriver;
    Application() = default;
    Application& operator=(Application&&) = default;  // the driver's reset

    LMRef<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    int64_t badgeNumber_ = 0;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    bool networkActivityVisible_ = false;
    bool registeredForRemoteNotifications_ = false;
    URLOpener urlOpener_;
};
