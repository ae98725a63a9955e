// The maker's terms, privacy and support pages. All three go over HTTPS: the pages are opened
// from prompts that ask for consent, so their content must not be open to tampering.

#include "PlovioManager.h"

#include "Log.h"
#include "app/Application.h"

namespace {

void openLinkAndLog(const char* path, const char* logLine)
{
    Application::sharedApplication().openURL(std::string(PlovioManager::kMakerSite) + path);
    lmLog("%s", logLine);
}

}  // namespace

void PlovioManager::termsButtonPressed()
{
    openLinkAndLog("/plovio_terms.php", "termsButtonPressed");
}

void PlovioManager::privacyButtonPressed()
{
    openLinkAndLog("/plovio_privacy.php", "privacyButtonPressed");
}

void PlovioManager::supportButtonPressed() const
{
    openLinkAndLog("/plovio_support.php", "supportButtonPressed");
}
