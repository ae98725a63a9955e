#pragma once
// What the prompt screens' common buttons do, the same on every screen that has them.

#include "QVExport.h"

class ViewController;

// The privacy and terms links: the analytics event, a console line naming the screen, then the page.
QV_EXPORT void promptPrivacyButtonPressed(const char* screenName);
QV_EXPORT void promptTermsButtonPressed(const char* screenName);

// The consent accept: records the acceptance, dismisses `screen` and, once the dismissal has
// finished, posts "GDPRAcceptedNotification", so observers run with the prompt gone.
QV_EXPORT void acceptConsent(ViewController& screen);
