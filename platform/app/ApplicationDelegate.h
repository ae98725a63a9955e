#pragma once
// What the program implements to hear the application's life-cycle events. Every method has a
// do-nothing default, so a delegate overrides only the events it cares about. Called on the
// main thread, before the matching notification is posted.

#include "LMObject.h"
#include "foundation/PlatformError.h"
#include "foundation/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Application;

class ApplicationDelegate : public LMObject {
public:
    // Launch options may hold kApplicationLaunchOptionsRemoteNotificationKey (the payload that
    // started the program) or kApplicationLaunchOptionsURLKey. The answer is handed back to the
    // driver and otherwise unused.
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const PropertyValue::Dictionary&) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationSignificantTimeChange(Application&) {}
    // The user asked to close the program's window: call `close` to let it go, at once or after
    // asking, or never to keep it. Closes at once by default.
    virtual void applicationShouldCloseWindow(Application&, std::function<void()> close) { close(); }

    // Answers to `Application::registerForRemoteNotifications`.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::vector<uint8_t>&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&, const PlatformError&) {}
    // A push payload ("aps" / "alert" ...) arriving while the program runs.
    virtual void applicationDidReceiveRemoteNotification(Application&, const PropertyValue::Dictionary&) {}

    // Another program asks this one to open a URL; answers whether it did.
    virtual bool applicationOpenURL(Application&, const std::string&, const PropertyValue::Dictionary&) { return false; }

protected:
    ApplicationDelegate() = default;
};
