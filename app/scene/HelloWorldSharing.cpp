// The ways the sketch leaves the screen: the share sheet, saving to the photo library, e-mail,
// the hand-off to the photo-sharing program, the progress overlay and the about screen.

#include "scene/HelloWorld.h"

#include "share/qvInstagramHelper.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/Base64.h"
#include "services/PhotoLibrary.h"

namespace {

constexpr double kProgressAlpha = 0.8;
constexpr const char* kInstagramCaption = "Check out my awesome sketch! #Grafona for iPhone";
constexpr const char* kMailSubject = "Sketch for you!";
// The mail program's own compose window when there is no composer: the subject only, since
// the picture cannot go with it.
constexpr const char* kMailFallbackURL = "mailto:?subject=Sketch%20for%20you%21";

// setMessageBody is given true with this text, so the body is sent as HTML, with kProductPage as
// the link's target.
std::string mailBody()
{
    return std::string("<html>Here's a sketch I created with the <a href=\"") + HelloWorld::kProductPage +
           "\">Grafona!</a> app by Ostrevan for iPhone:<br/></html>";
}

} // namespace

void HelloWorld::setupSharing()
{
    // The about controller is made once here. showInfoView checks it and its view for null before
    // using them.
    aboutController_ = AboutViewController::aboutViewController(AboutViewController::layoutNameFor(host_), host_);
    // The first social controller is wrapped in a navigation controller; the second is kept bare.
    tVC_ = TwitterViewController::twitterViewController(this, TwitterEndpoints::fromSettings());
    navController_ = NavigationController::navigationControllerWithRootViewController(tVC_.get());
    fVC_ = FacebookViewController::facebookViewController(this);
    // Every panel's info button gets the same action, and panels without one are skipped. A tap
    // does nothing while sceneButtonsOutOfReach returns true.
    for (const LMRef<SettingsPanel>& panel : panels_) {
        if (Button* info = panel->infoButton())
            info->addAction(
                [this](Control*) {
                    if (!sceneButtonsOutOfReach())
                        showInfoView();
                },
                kControlEventTouchUpInside);
    }
}

// --- Share sheet ----------------------------------------------------------------------------------

void HelloWorld::shareButton()
{
    // While the first-run help shows, the button does nothing and plays no sound.
    if (host_.helpOnDisplay())
        return;
    playSelectSound();
    // The sheet's title and destructive-button title are empty. The tag lets the delegate tell
    // this sheet apart from the scene's other sheets when a button is clicked.
    LMRef<ActionSheet> sheet = ActionSheet::actionSheet(
        "", this, "Cancel", "", {"Save to Photo Library", "E-mail", "Facebook", "Twitter", "Instagram"});
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    sheet->setTag(kShareSheetTag);
    sheet->showInView(host_.glLayerView());
}

// --- Saving ---------------------------------------------------------------------------------------

void HelloWorld::saveImage()
{
    // Without a snapshot, saving returns quietly, before the progress overlay is shown.
    LMRef<Image> snapshot = target_->getUIImageFromBuffer();
    if (!snapshot)
        return;
    showProgressIndicator("Saving");
    // The callback holds a reference to the scene, so the scene is still alive when the library
    // reports back.
    LMRef<HelloWorld> self(this);
    PhotoLibrary::shared().writeImageToSavedPhotosAlbum(
        snapshot, [self](const std::string& path, const std::optional<PlatformError>& error) {
            self->finishSaving(path, error);
        });
}

void HelloWorld::diskButton()
{
    if (host_.helpOnDisplay())
        return;
    hideSettingsView();
    saveImage();
}

void HelloWorld::finishSaving(const std::string& path, const std::optional<PlatformError>& error)
{
    hideProgressIndicator();
    // The path is stored even when the save failed. didJustSave_ is set only on success.
    lastSavedPath_ = path;
    if (error) {
        showAlertWithTitle("Save Failed", "The sketch could not be saved to the photo library.");
        return;
    }
    didJustSave_ = true;
    showAlert("Sketch saved to Camera Roll");
}

// --- E-mail ---------------------------------------------------------------------------------------

void HelloWorld::emailButton()
{
    if (host_.helpOnDisplay())
        return;
    // The engine stops before any mail screen. Each way out restarts it: a failed composer, the
    // mailto fallback, or the composer's finish callback.
    stopLumara();
    showEmailModalView();
}

void HelloWorld::showEmailModalView()
{
    if (!settingsViewHidden_)
        hideSettingsView();
    if (MailComposeViewController::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void HelloWorld::displayComposerSheet()
{
    LMRef<MailComposeViewController> composer = MailComposeViewController::mailComposeViewController();
    LMRef<Image> snapshot = target_->getUIImageFromBuffer();
    // A missing snapshot gives empty data, which is handled the same as a composer that could not
    // be made.
    std::vector<uint8_t> png = snapshot ? snapshot->pngRepresentation() : std::vector<uint8_t>{};
    if (!composer || png.empty()) {
        startLumara();
        showAlertWithTitle("Mail Failed", "The sketch could not be attached to an e-mail.");
        return;
    }
    composer->setMailComposeDelegate(this);
    composer->setSubject(kMailSubject);
    composer->setMessageBody(mailBody(), true);
    composer->addAttachmentData(std::move(png), "image/png", "Grafona.png");
    // The composer is shown modally. mailComposeControllerDidFinish dismisses it and restarts the
    // engine.
    host_.rootViewController()->presentViewController(composer.get(), true);
}

void HelloWorld::launchMailAppOnDevice()
{
    startLumara();
    // A refusal to open the link is only logged. The alert below shows either way.
    Application::sharedApplication().openURL(kMailFallbackURL, [](bool opened) {
        if (!opened)
            lmLog("Grafona: no mail program took the e-mail");
    });
    showAlertWithTitle("Mail Unavailable", "No mail account is set up, so the sketch cannot be attached.");
}

// The composer itself tells the user about a message it could not send.
void HelloWorld::mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult,
                                                const std::optional<PlatformError>&)
{
    startLumara();
    host_.rootViewController()->dismissViewController(true);
}

std::string HelloWorld::base64EncodingWithLineLength(uint32_t lineLength, std::string_view data)
{
    // The column counter steps by whole groups and holds 16 bits: a line ends with the first
    // group that reaches the length, and a length past the counter's range never ends one.
    constexpr uint32_t kLongestLine = 32764;
    // A length of zero or one beyond kLongestLine gives a single unbroken line.
    if (lineLength == 0 || lineLength > kLongestLine)
        return base64Encode(data);
    // The length is rounded up to whole four-character groups. For example 76 gives 19 groups (76
    // characters per line), and 10 gives 3 groups (12 characters).
    const size_t groupsPerLine = (lineLength + 3) / 4;
    std::string text = base64Encode(data, groupsPerLine * 4, "\n");
    // Every 3 input bytes, including a partial last set, make one group. For example, 100 bytes
    // give 34 groups.
    const size_t groups = (data.size() + 2) / 3;
    // With 34 groups at 19 per line, 34 % 19 = 15, so the last character is removed. With 38
    // groups nothing is removed. Empty input gives 0 groups and also keeps the text.
    if (groups % groupsPerLine != 0)
        text.pop_back();  // a short last line has no break after it
    return text;
}

// --- Instagram ------------------------------------------------------------------------------------

void HelloWorld::instagramButton()
{
    LMRef<Image> snapshot = target_->getUIImageFromBuffer();
    if (!snapshot)
        return;
    // The caption and snapshot go to the helper, which presents from the root view controller.
    qvInstagramHelper::sharedInstance().shareToInstagram(kInstagramCaption, *snapshot, host_.rootViewController());
}

// --- Progress overlay -----------------------------------------------------------------------------

void HelloWorld::showProgressIndicator(const std::string& text)
{
    View* glView = host_.glLayerView();
    // Input is blocked on every call, even when an overlay already exists. hideProgressIndicator
    // turns it back on.
    glView->setUserInteractionEnabled(false);
    if (progressHUD_)
        return;
    progressHUD_ = LMRef<ProgressOverlay>(ProgressOverlay::showOverlayAddedTo(glView, false));
    progressHUD_->setLabelText(text);
    progressHUD_->setAlpha(kProgressAlpha);
    glView->sendSubviewToBack(progressHUD_.get());
}

void HelloWorld::hideProgressIndicator()
{
    // Input is turned back on even when no overlay was shown.
    host_.glLayerView()->setUserInteractionEnabled(true);
    if (!progressHUD_)
        return;
    progressHUD_->removeFromSuperview();
    progressHUD_ = nullptr;
}

// --- About screen ---------------------------------------------------------------------------------

void HelloWorld::showInfoView()
{
    // Nothing happens while help shows or when the about controller or its view is missing.
    if (host_.helpOnDisplay() || !aboutController_ || !aboutController_->view())
        return;
    // The appearance calls and adding the view all happen inside one animation block, so the
    // screen flips in from the right over the window.
    View::beginAnimations("");
    View::setAnimationDuration(kInfoFlipDuration);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, host_.window(), true);
    aboutController_->beginAppearance(true, true);
    View* about = aboutController_->view();
    // On the phones the about screen takes the container's place (scaled up with it on the
    // 812-point screen); the tablet's own layout fills the window.
    if (!host_.isTablet()) {
        about->setTransform(host_.rootView()->transform());
        about->setCenter(host_.rootView()->center());
    }
    host_.window()->addSubview(about);
    View::commitAnimations();
    aboutController_->endAppearance();
    aboutController_->setDisplayed();
    // The engine is stopped while the about screen is up.
    stopLumara();
}
