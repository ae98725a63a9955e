// The layer's alerts and sheets: the small alert helpers the screen's parts share, the one alert
// delegate and the one sheet dispatcher, the interface click and the store's review request.
#include "scene/HelloWorld.h"

#include "sound/InterfaceSound.h"

#include "PlovioManager.h"

#include "services/StoreReviewController.h"
#include "ui/PresentationRegistry.h"

void HelloWorld::showAlert(const std::string& title)
{
    showAlertWithTitle(title, "");
}

void HelloWorld::showAlertWithTitle(const std::string& title, const std::string& message)
{
    AlertView::alertView(title, message, this, "OK")->show();
}

void HelloWorld::playSelectSound()
{
    playInterfaceSound("SoftClick3.wav");
}

// After a save, the first alert answered asks the facade whether to prompt for a rating.
void HelloWorld::alertViewClickedButtonAtIndex(AlertView&, int64_t)
{
    if (!didJustSave_)
        return;
    didJustSave_ = false;  // asked once per save, not at every later alert
    PlovioManager* plovio = PlovioManager::shared();
    if (plovio->grafonaIsOnSaveRatingPromptEnabled())
        plovio->showRatingPrompt();
}

void HelloWorld::rateButtonPressed2()
{
    StoreReviewController::requestReview();
}

// The layer's alerts are the paint warnings (tags 0, 911 and 999) and single-button alerts,
// which answer "No" to a pending change.
void HelloWorld::alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index)
{
    const int64_t tag = alert.tag();
    if (tag == 0 || tag == kPaintAlertTag || tag == kSplitPaintAlertTag)
        paintWarningAnswered(tag, index);
}

void HelloWorld::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int64_t index)
{
    if (sheet.tag() == kShareSheetTag)
        shareSheetClickedButtonAtIndex(index);
    else if (currentMode_ == 1)
        paintSheetClickedButtonAtIndex(index);
    else
        photoSourceSheetClickedButtonAtIndex(index);
}

void HelloWorld::detachFromQuestions()
{
    PresentationRegistry::shared().forEach([this](PendingPresentation& question) {
        if (auto* alert = dynamic_cast<AlertView*>(&question); alert && alert->delegate() == this)
            alert->setDelegate(nullptr);
        if (auto* sheet = dynamic_cast<ActionSheet*>(&question); sheet && sheet->delegate() == this)
            sheet->setDelegate(nullptr);
    });
    ViewController* root = host_.rootViewController();
    if (auto* composer = dynamic_cast<MailComposeViewController*>(root ? root->presentedViewController() : nullptr);
        composer && composer->mailComposeDelegate() == this)
        composer->setMailComposeDelegate(nullptr);
}
