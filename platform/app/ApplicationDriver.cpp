/*
 * Moves the shared application through its states and, for each event, calls the delegate's
 * matching method (when there is a delegate) before posting the matching notification with the
 * application as sender. The four state moves call one another so the platform's path is kept:
 * becomeActive runs enterForeground, and enterBackground runs resignActive, each of which returns
 * early unless the state fits. Memory warnings, time changes and termination carry no state, so
 * they are never dropped. The push and URL deliveries reach only the delegate and post nothing.
 */
#include "ApplicationDriver.h"

#include "foundation/NotificationCenter.h"

namespace {

Application& app()
{
    return Application::sharedApplication();
}

} // namespace

void ApplicationDriver::post(const char* name, PropertyValue::Dictionary userInfo)
{
    NotificationCenter::defaultCenter()->post(name, &app(), std::move(userInfo));
}

bool ApplicationDriver::launch(const PropertyValue::Dictionary& options)
{
    // Forced to Inactive so that becomeActive below never returns early, even on a second launch.
    // From Background this also makes enterForeground return early, so a launch never sends
    // willEnterForeground.
    app().fields_.state = ApplicationState::Inactive;
    bool answer = true;
    if (ApplicationDelegate* delegate = app().delegate())
        answer = delegate->applicationDidFinishLaunchingWithOptions(app(), options);
    // The launch options double as the notification's user information.
    post(kApplicationDidFinishLaunchingNotification, options);
    becomeActive();
    return answer;
}

void ApplicationDriver::resignActive()
{
    if (app().fields_.state != ApplicationState::Active)
        return;
    // The state changes before the delegate is called, here and in the other moves, so a delegate
    // reading applicationState() already sees the new state.
    app().fields_.state = ApplicationState::Inactive;
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationWillResignActive(app());
    post(kApplicationWillResignActiveNotification);
}

void ApplicationDriver::enterBackground()
{
    if (app().fields_.state == ApplicationState::Background)
        return;
    // Does nothing unless Active, so from Inactive the delegate hears only didEnterBackground.
    resignActive();
    app().fields_.state = ApplicationState::Background;
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidEnterBackground(app());
    post(kApplicationDidEnterBackgroundNotification);
}

void ApplicationDriver::enterForeground()
{
    if (app().fields_.state != ApplicationState::Background)
        return;
    app().fields_.state = ApplicationState::Inactive;
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationWillEnterForeground(app());
    post(kApplicationWillEnterForegroundNotification);
}

void ApplicationDriver::becomeActive()
{
    if (app().fields_.state == ApplicationState::Active)
        return;
    // Does nothing unless Background. For example, Background gives willEnterForeground (state
    // Inactive), then didBecomeActive (state Active).
    enterForeground();
    app().fields_.state = ApplicationState::Active;
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidBecomeActive(app());
    post(kApplicationDidBecomeActiveNotification);
}

void ApplicationDriver::receiveMemoryWarning()
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidReceiveMemoryWarning(app());
    post(kApplicationDidReceiveMemoryWarningNotification);
}

void ApplicationDriver::significantTimeChange()
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationSignificantTimeChange(app());
    post(kApplicationSignificantTimeChangeNotification);
}

void ApplicationDriver::terminate()
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationWillTerminate(app());
    post(kApplicationWillTerminateNotification);
}

void ApplicationDriver::deliverDeviceToken(const std::vector<uint8_t>& token)
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(app(), token);
}

void ApplicationDriver::deliverRegistrationError(const PlatformError& error)
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(app(), error);
}

void ApplicationDriver::deliverRemoteNotification(const PropertyValue::Dictionary& payload)
{
    if (ApplicationDelegate* delegate = app().delegate())
        delegate->applicationDidReceiveRemoteNotification(app(), payload);
}

bool ApplicationDriver::openURL(const std::string& url, const PropertyValue::Dictionary& options)
{
    ApplicationDelegate* delegate = app().delegate();
    // Short-circuits to false without a delegate.
    return delegate && delegate->applicationOpenURL(app(), url, options);
}

void ApplicationDriver::reset()
{
    // A default Fields drops the delegate reference, sets the state back to Inactive, clears the
    // badge and flags, and replaces the URLOpener.
    app().fields_ = Application::Fields();
}
