#include "PromptActions.h"

#include "FrameworkNotifications.h"
#include "PlovioManager.h"
#include "cloud/EventSink.h"

#include "Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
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
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(PlovioManager::kGDPRAcceptedKey, true);
    if (!defaults->synchronize())
        lmLog("GDPRPromptViewController: the acceptance could not be saved");
    screen.dismissViewController(true, [] { NotificationCenter::defaultCenter()->post(kGDPRAcceptedNotification); });
}
