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

class Application : public LMObject {
public:
    // Made on first use; lives for the rest of the process.
    static Application& sharedApplication();

    // The application holds its delegate for the life of the process.
    ApplicationDelegate* delegate() const { return fields_.delegate.get(); }
    void setDelegate(LMRef<ApplicationDelegate> delegate) { fields_.delegate = std::move(delegate); }

    // The window that takes keyboard focus and that screens present from (see Window).
    Window* keyWindow() const { return Window::keyWindow(); }

    // Inactive until the launch has become active.
    ApplicationState applicationState() const { return fields_.state; }

    int64_t applicationIconBadgeNumber() const { return fields_.badgeNumber; }
    void setApplicationIconBadgeNumber(int64_t number) { fields_.badgeNumber = number; }

    bool isIdleTimerDisabled() const { return fields_.idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { fields_.idleTimerDisabled = disabled; }

    bool isStatusBarHidden() const { return fields_.statusBarHidden; }
    void setStatusBarHidden(bool hidden) { fields_.statusBarHidden = hidden; }

    bool isNetworkActivityIndicatorVisible() const { return fields_.networkActivityVisible; }
    void setNetworkActivityIndicatorVisible(bool visible) { fields_.networkActivityVisible = visible; }

    // Recorded only: there is no push service here, so the answer (a token or an error) arrives
    // when a driver delivers one.
    void registerForRemoteNotifications() { fields_.registeredForRemoteNotifications = true; }
    bool isRegisteredForRemoteNotifications() const { return fields_.registeredForRemoteNotifications; }

    // Opening URLs in other programs (see URLOpener for what passes and when it answers).
    bool canOpenURL(const std::string& url) const { return fields_.urlOpener.canOpenURL(url); }
    void openURL(const std::string& url, URLOpener::Completion completion = {})
    {
        fields_.urlOpener.openURL(url, std::move(completion));
    }
    URLOpener& urlOpener() { return fields_.urlOpener; }

private:
    friend class ApplicationDriver;

    // All the driver's reset forgets.
    struct Fields {
        LMRef<ApplicationDelegate> delegate;
        ApplicationState state = ApplicationState::Inactive;
        int64_t badgeNumber = 0;
        bool idleTimerDisabled = false;
        bool statusBarHidden = false;
        bool networkActivityVisible = false;
        bool registeredForRemoteNotifications = false;
        URLOpener urlOpener;
    };

    Application();

    Fields fields_;
};
