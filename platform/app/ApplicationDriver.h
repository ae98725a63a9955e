#pragma once
// Where the application's life-cycle events come from: tests, and the program's own loop
// (window focus, signals). Each call moves the application's state along the platform's path,
// so a driver cannot produce an order the system never would: entering the background from the
// active state resigns first, becoming active from the background enters the foreground first,
// and an event for the state the application is already in is dropped. Main thread.

#include "Application.h"

class ApplicationDriver {
public:
    // The launch: the delegate's didFinishLaunching with `options`, its notification, then
    // becoming active. Answers the delegate's answer (true without a delegate).
    static bool launch(const PropertyValue::Dictionary& options = {});

    static void resignActive();  // active → inactive
    static void enterBackground();  // → background, resigning first when active
    static void enterForeground();  // background → inactive
    static void becomeActive();  // → active, entering the foreground first when in the background

    static void receiveMemoryWarning();
    static void significantTimeChange();
    static void terminate();

    static void deliverDeviceToken(const std::vector<uint8_t>& token);
    static void deliverRegistrationError(const PlatformError& error);
    static void deliverRemoteNotification(const PropertyValue::Dictionary& payload);
    // Answers the delegate's answer (false without a delegate).
    static bool openURL(const std::string& url, const PropertyValue::Dictionary& options = {});

    // Puts the shared application back as a fresh process has it (tests that share a process).
    static void reset();

private:
    static void post(const char* name, PropertyValue::Dictionary userInfo = {});
};
