/*
 * Holds the button handlers shared by the prompt screens. Privacy and terms each log an analytics
 * event and a console line naming the calling screen, then hand off to PlovioManager. Consent
 * accept stores the acceptance, dismisses the screen and posts the accepted notification from the
 * dismissal's completion.
 */
#include "PromptActions.h"

#include "FrameworkDefaults.h"
#include "FrameworkNotifications.h"
#include "PlovioManager.h"
#include "cloud/EventSink.h"

#include "Log.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

void promptPrivacyButtonPressed(const char* screenName)
{
    EventSink::analytics().logEvent("GDPRprivacyButtonPressed");
    lmLog("%s - privacyButtonPressed", screenName);
    PlovioManager::privacyButtonPressed();
}

void promptTermsButtonPressed(const char* screenName)
{
    EventSink::analytics().logEvent("GDPRtermsButtonPressed");
    lmLog("%s - termsButtonPressed", screenName);
    PlovioManager::termsButtonPressed();
}

void acceptConsent(ViewController& screen)
{
    lmLog("GDPRacceptButtonPressed");
    EventSink::analytics().logEvent("acceptButtonPressed");
    // Stored before the dismissal starts, so observers of the notification already read it as
    // accepted.
    storeDefault("GDPRPromptViewController", PlovioManager::kGDPRAcceptedKey, true);
    screen.dismissViewController(true, [] { NotificationCenter::defaultCenter()->post(kGDPRAcceptedNotification); });
}
