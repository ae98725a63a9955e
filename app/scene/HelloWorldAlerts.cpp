// The layer's alerts and sheets: the small alert helpers the screen's parts share, the one alert
// delegate and the one sheet dispatcher, and the interface click.
#include "scene/HelloWorld.h"

#include "echora/SimpleAudioEngine.h"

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
    SimpleAudioEngine::sharedEngine()->playEffect("SoftClick3.wav");
}

void HelloWorld::alertViewClickedButtonAtIndex(AlertView&, int64_t) {}

void HelloWorld::alertViewDidDismissWithButtonIndex(AlertView&, int64_t) {}

void HelloWorld::actionSheetClickedButtonAtIndex(ActionSheet&, int64_t) {}

void HelloWorld::detachFromQuestions()
{
    PresentationRegistry::shared().forEach([this](PendingPresentation& question) {
        if (auto* alert = dynamic_cast<AlertView*>(&question); alert && alert->delegate() == this)
            alert->setDelegate(nullptr);
        if (auto* sheet = dynamic_cast<ActionSheet*>(&question); sheet && sheet->delegate() == this)
            sheet->setDelegate(nullptr);
    });
}
