/*
 * Drives the side menu screen. Layout outlets and actions are bound by name; viewDidLoad fills the
 * questions, the next app's title and icon, and restores the stored poll. The screen observes the
 * countdown and icon notifications only between viewWillAppear and viewWillDisappear. Poll answers
 * live in the answer buttons' selected states and are written through to a VotePoll keyed by the
 * configured launch app. Submitting builds a VoteSubmission and holds a VoteRequest until its
 * callback reports delivery. Showing any of the three tooltips hides the other two.
 */
#include "menu/SideMenuViewController.h"

#include "FrameworkDefaults.h"
#include "FrameworkNotifications.h"
#include "FrameworkScreens.h"
#include "HostWindow.h"
#include "PlovioManager.h"
#include "cloud/EventSink.h"
#include "device/DeviceType.h"
#include "prompts/VoteHelpPromptViewController.h"
#include "remoteconfig/RemoteConfigManager.h"
#include "widget/LaunchAppIcon.h"
#include "widget/WidgetCountdown.h"

#include "Log.h"
#include "ui/LayoutClassRegistry.h"
#include "foundation/Bundle.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

#include <algorithm>

namespace {

// Registers the factory when the program starts, so the layout can create this screen by the name
// "SideMenuViewController"; the flag only forces the call to run.
[[maybe_unused]] const bool kRegistered =
    LayoutClassRegistry::registerScreen("SideMenuViewController", &SideMenuViewController::make);

// The tooltip fades in over this many seconds.
constexpr double kToolTipFadeDuration = 0.3;
// One bob down takes this long, then the same time back up, repeated while the tooltip shows.
constexpr double kToolTipBobDuration = 1.0;
// How far down the tooltip moves on each bob.
constexpr double kToolTipBobHeight = 3;
constexpr double kIconFadeDuration = 0.5;
// Timer text colour once the countdown reads kWidgetLaunchedText; otherwise the text is white.
const Color kLaunchedColor{0, 1, 0, 1};

void logEvent(const char* name)
{
    EventSink::analytics().logEvent(name);
}

// Dereferences the shared manager without a check, so every caller relies on it existing while the
// menu is used.
RemoteConfigManager& config()
{
    return *RemoteConfigManager::shared();
}

}  // namespace

LMRef<SideMenuViewController> SideMenuViewController::make()
{
    // Builds the controller through lmInit, which runs init() on the new object.
    return lmInit(new SideMenuViewController, [](SideMenuViewController& c) { return c.init(); });
}

void SideMenuViewController::registerBindings(LayoutBindings& bindings)
{
    // Each outlet name must match the layout exactly; a name the layout lacks leaves that pointer
    // null, which is why the code checks outlets before use.
    bindings.outlet("submitVoteLabel", submitVoteLabel_);
    bindings.outlet("voteSentLabel", voteSentLabel_);
    bindings.outlet("timerLabel", timerLabel_);
    bindings.outlet("toolTipTopItem", toolTipTop_.view);
    bindings.outlet("toolTipTopItemButton", toolTipTop_.button);
    bindings.outlet("toolTipBottomItem", toolTipBottom_.view);
    bindings.outlet("toolTipBottomItemButton", toolTipBottom_.button);
    bindings.outlet("toolTipVoteItem", toolTipVote_.view);
    bindings.outlet("toolTipVoteItemButton", toolTipVote_.button);
    // Binds voteItem1… to voteItems_[0], voteItem2… to voteItems_[1], and so on up to
    // kQuestionCount, matching the 1-based button tags that answer() reads.
    for (int n = 1; n <= VotePoll::kQuestionCount; ++n) {
        const std::string item = "voteItem" + std::to_string(n);
        bindings.outlet(item + "YesButton", voteItems_[n - 1].yesButton);
        bindings.outlet(item + "NoButton", voteItems_[n - 1].noButton);
        bindings.outlet(item + "Label", voteItems_[n - 1].label);
    }
    bindings.outlet("submitVoteButton", submitVoteButton_);
    bindings.outlet("submitVoteButtonInProgress", submitVoteButtonInProgress_);
    bindings.outlet("submitVoteInProgressActivitySpinner", submitVoteInProgressActivitySpinner_);
    bindings.outlet("launchAppTitleLabel", launchAppTitleLabel_);
    bindings.outlet("launchAppIconButton", launchAppIconButton_);

    // Each action forwards to a member function with `this` captured, so the bindings must not
    // outlive the controller.
    bindings.action("voteYesButtonPressedWithSender", [this](View* sender) { voteYesButtonPressedWithSender(sender); });
    bindings.action("voteNoButtonPressedWithSender", [this](View* sender) { voteNoButtonPressedWithSender(sender); });
    bindings.action("submitVoteButtonPressedWithSender",
                    [this](View* sender) { submitVoteButtonPressedWithSender(sender); });
    bindings.action("showToolTip", [this](View*) { showToolTip(); });
    bindings.action("showToolTipBottom", [this](View*) { showToolTipBottom(); });
    bindings.action("showToolTipVoteItem", [this](View*) { showToolTipVoteItem(); });
    bindings.action("hideToolTip", [this](View*) { hideToolTip(); });
    bindings.action("hideToolTipBottom", [this](View*) { hideToolTipBottom(); });
    bindings.action("hideToolTipVoteItem", [this](View*) { hideToolTipVoteItem(); });
    bindings.action("reviewButtonPressed", [this](View*) { reviewButtonPressed(); });
    bindings.action("shareButtonPressed", [this](View*) { shareButtonPressed(); });
    bindings.action("openClassicAppWithSender", [this](View* sender) { openClassicAppWithSender(sender); });
    bindings.action("launchEmailWithSender", [this](View* sender) { launchEmailWithSender(sender); });
}

// --- Loading and appearance ------------------------------------------------------------------

void SideMenuViewController::viewDidLoad()
{
    // The countdown text is filled only when the widget flag is set; an absent flag counts as off.
    if (config().configQVWidgetIsEnabled().value_or(false))
        updateTimerLabel();
    fillQuestions();
    if (launchAppTitleLabel_) {
        // An absent launch-app setting becomes "", and that text is handed to the lookup of the
        // app's display name.
        const std::string app = config().configQVWidgetLaunchApp().value_or("");
        launchAppTitleLabel_->setText(PlovioManager::shared()->getLaunchNameForAppWithBundleIdSubstring(app));
    }
    restorePoll();
    if (toolTipBottom_.button)
        toolTipBottom_.button->setHidden(true);
    showLaunchAppIcon();
}

void SideMenuViewController::viewWillAppear(bool)
{
    logEvent("SideMenuViewControllerWillAppear");
    // Called on every appearance; the new tokens replace the ones held before, so observation
    // never doubles up.
    observe();
}

void SideMenuViewController::viewDidAppear(bool)
{
    logEvent("widgetViewDidAppear");
}

void SideMenuViewController::viewWillDisappear(bool)
{
    // Dropping the tokens stops the observer callbacks, which capture a raw `this`, once the
    // screen leaves.
    timerObserver_.reset();
    iconObserver_.reset();
}

// While the menu shows; a menu shown again (after the help prompt) observes again.
void SideMenuViewController::observe()
{
    NotificationCenter& center = *NotificationCenter::defaultCenter();
    // The observer receives the countdown notification from any sender and refreshes the timer
    // label.
    timerObserver_ = center.addObserver(kWidgetTimerUpdatedNotification, nullptr,
                                        [this](const Notification& n) { updateTimerLabelNotificationReceived(n); });
    iconObserver_ = center.addObserver(kMissingAppIconWasDownloadedNotification, nullptr,
                                       [this](const Notification& n) { missingAppIconWasDownloaded(n); });
}

// The remote questions fill the labels in order; beyond three they are not shown.
void SideMenuViewController::fillQuestions()
{
    // With five remote questions and three items, shown is 3: the count is logged and questions 4
    // and 5 are dropped.
    const std::vector<std::string>& questions = config().voteItems();
    const size_t shown = std::min<size_t>(questions.size(), voteItems_.size());
    if (questions.size() > shown)
        lmLog("SideMenuViewController - %zu vote questions, showing the first %zu", questions.size(), shown);
    for (size_t i = 0; i < shown; ++i) {
        lmLog("SideMenuViewController - vote item %zu: %s", i + 1, lmLoggable(questions[i]).c_str());
        if (voteItems_[i].label)
            voteItems_[i].label->setText(questions[i]);
    }
}

void SideMenuViewController::restorePoll()
{
    // Both button states come from the stored answers, so a question answered earlier shows its
    // choice and an unanswered one has neither button selected.
    const VotePoll stored = poll();
    for (int n = 1; n <= VotePoll::kQuestionCount; ++n) {
        const VotePoll::Answer answer = stored.answer(n);
        VoteItem& item = voteItems_[n - 1];
        if (item.yesButton)
            item.yesButton->setSelected(answer == VotePoll::Answer::Yes);
        if (item.noButton)
            item.noButton->setSelected(answer == VotePoll::Answer::No);
    }
    // A poll already sent shows the sent label instead of the submit prompt.
    if (stored.isSent())
        showSentState();
}

void SideMenuViewController::showLaunchAppIcon()
{
    // The name is kept even without a button, so a later download lookup uses the same name.
    iconString_ = launchAppIconName();
    if (!launchAppIconButton_)
        return;
    LMRef<Image> icon = launchAppIcon(iconString_);
    launchAppIconButton_->setImage(icon.get(), kControlStateNormal);
    launchAppIconButton_->setContentMode(ViewContentMode::ScaleAspectFit);
    // Aspect fit is set on the button and on its image view, and layout is forced, so the new
    // image is sized at once.
    launchAppIconButton_->imageView()->setContentMode(ViewContentMode::ScaleAspectFit);
    launchAppIconButton_->setNeedsLayout();
    launchAppIconButton_->layoutIfNeeded();
}

VotePoll SideMenuViewController::poll() const
{
    // Keyed by the configured launch app, so answers and the sent flag belong to that app; a
    // different app starts a fresh poll.
    return VotePoll(config().configQVWidgetLaunchApp().value_or(""));
}

// --- Countdown and icon ----------------------------------------------------------------------

void SideMenuViewController::updateTimerLabelNotificationReceived(const Notification&)
{
    updateTimerLabel();
}

void SideMenuViewController::updateTimerLabel()
{
    if (!timerLabel_)
        return;
    // The same text drives the colour below and showToolTip's check for the launched state.
    const std::string& text = PlovioManager::shared()->widgetSecondsRemainingString();
    timerLabel_->setText(text);
    timerLabel_->setTextColor(text == kWidgetLaunchedText ? kLaunchedColor : Color::white());
}

void SideMenuViewController::missingAppIconWasDownloaded(const Notification&)
{
    lmLog("missingAppIconWasDownloaded");
    // Acts only when the icon button exists and still has no image; an icon already present is
    // left as it is.
    if (!launchAppIconButton_ || launchAppIconButton_->imageView()->image())
        return;
    // The posted block holds a reference to the controller, so it stays alive until the block runs
    // on the main run loop.
    LMRef<SideMenuViewController> self(this);
    RunLoop::main()->post([self] {
        ImageView* iconView = self->launchAppIconButton_->imageView();
        // Alpha starts at 0 so the new image fades in over kIconFadeDuration.
        iconView->setAlpha(0);
        LMRef<Image> icon = PlovioManager::shared()->downloadMissingAppIcons(self->iconString_);
        self->launchAppIconButton_->setImage(icon.get(), kControlStateNormal);
        View::animateWithDuration(kIconFadeDuration, 0, kViewAnimationOptionCurveEaseOut,
                                  [iconView] { iconView->setAlpha(1); });
    });
}

// --- The poll --------------------------------------------------------------------------------

void SideMenuViewController::voteYesButtonPressedWithSender(View* sender)
{
    answer(sender, VotePoll::Answer::Yes);
}

void SideMenuViewController::voteNoButtonPressedWithSender(View* sender)
{
    answer(sender, VotePoll::Answer::No);
}

void SideMenuViewController::answer(View* sender, VotePoll::Answer answer)
{
    // Any answer closes the top and bottom tooltips.
    hide(toolTipTop_);
    hide(toolTipBottom_);
    // The sender's tag is the question number, 1 to kQuestionCount; a null sender gives 0, which
    // the check below rejects.
    const int64_t question = sender ? sender->tag() : 0;
    lmLog("Got %s pressed from tag: %lld", answer == VotePoll::Answer::Yes ? "VoteYes" : "VoteNo",
          static_cast<long long>(question));
    if (question < 1 || question > VotePoll::kQuestionCount) {
        lmLog("SideMenuViewController - no vote question %lld", static_cast<long long>(question));
        return;
    }
    // Question n uses item n - 1; selecting Yes clears No and the reverse, so at most one button
    // per question is selected.
    VoteItem& item = voteItems_[question - 1];
    if (item.yesButton)
        item.yesButton->setSelected(answer == VotePoll::Answer::Yes);
    if (item.noButton)
        item.noButton->setSelected(answer == VotePoll::Answer::No);
    // Writes the answer to the stored poll at once, so restorePoll brings it back on the next
    // load.
    poll().setAnswer(static_cast<int>(question), answer);
}

VotePoll::Answers SideMenuViewController::selectedAnswers() const
{
    // A question with neither button selected keeps the value it got from the empty braces; if
    // both are somehow selected, Yes wins.
    VotePoll::Answers answers{};
    for (size_t i = 0; i < voteItems_.size(); ++i) {
        const VoteItem& item = voteItems_[i];
        if (item.yesButton && item.yesButton->isSelected())
            answers[i] = VotePoll::Answer::Yes;
        else if (item.noButton && item.noButton->isSelected())
            answers[i] = VotePoll::Answer::No;
    }
    return answers;
}

void SideMenuViewController::submitVoteButtonPressedWithSender(View*)
{
    logEvent("widgetSubmitVoteButtonPressed");
    const VotePoll::Answers answers = selectedAnswers();
    // Any unanswered question opens the help prompt instead of sending.
    if (std::find(answers.begin(), answers.end(), VotePoll::Answer::None) != answers.end()) {
        showVoteHelpFTUE();
        return;
    }
    hide(toolTipBottom_);
    hide(toolTipTop_);
    // A poll already sent is not sent again; the vote tooltip toggles instead.
    if (poll().isSent()) {
        showToolTipVoteItem();
        return;
    }
    // While a request is in flight, further presses do nothing.
    if (voteRequest_)
        return;
    lmLog("Submit vote button pressed");
    showSendingState();
    // The callback captures a raw `this`; this is sound only because the controller owns the
    // request and it ends with the controller.
    voteRequest_ = std::make_unique<VoteRequest>(submission(answers), [this](bool delivered) { endSending(delivered); });
}

VoteSubmission SideMenuViewController::submission(const VotePoll::Answers& answers) const
{
    VoteSubmission votes;
    // Each label's text is followed by a comma: labels "A", "B" and "C" give "A,B,C,", and a
    // missing label leaves an empty piece, as in "A,,C,".
    for (const VoteItem& item : voteItems_)
        votes.options += (item.label ? item.label->text() : std::string()) + ",";
    votes.results = VotePoll::resultString(answers);
    // The device is named by its display name, looked up anew from the machine name.
    votes.device = DeviceType::current().displayName();
    votes.bundle = Bundle::mainBundle().bundleIdentifier();
    return votes;
}

void SideMenuViewController::showSendingState()
{
    if (submitVoteButton_) {
        // Alpha 0 hides the submit button and disabling it stops taps, while the in-progress view
        // and spinner take its place.
        submitVoteButton_->setAlpha(0);
        submitVoteButton_->setSelected(true);
        submitVoteButton_->setEnabled(false);
    }
    if (submitVoteButtonInProgress_)
        submitVoteButtonInProgress_->setHidden(false);
    if (ActivityIndicator* spinner = submitVoteInProgressActivitySpinner_) {
        spinner->setHidden(false);
        spinner->startAnimating();
        // Raises the spinner above its siblings so the in-progress view does not cover it.
        if (spinner->superview())
            spinner->superview()->bringSubviewToFront(spinner);
    }
}

void SideMenuViewController::showSentState()
{
    // Selected, the submit button shows its sent look; the submit prompt is hidden and the sent
    // label shown.
    if (submitVoteButton_)
        submitVoteButton_->setSelected(true);
    if (submitVoteLabel_)
        submitVoteLabel_->setHidden(true);
    if (voteSentLabel_)
        voteSentLabel_->setHidden(false);
}

// The votes count as sent only once the vote page took them; otherwise the user may send again.
void SideMenuViewController::endSending(bool delivered)
{
    // The in-progress view and spinner are hidden again on both success and failure.
    if (submitVoteButtonInProgress_)
        submitVoteButtonInProgress_->setHidden(true);
    if (submitVoteInProgressActivitySpinner_) {
        submitVoteInProgressActivitySpinner_->stopAnimating();
        submitVoteInProgressActivitySpinner_->setHidden(true);
    }
    if (submitVoteButton_) {
        submitVoteButton_->setAlpha(1);
        submitVoteButton_->setEnabled(true);
        // After a failure the button is left unselected and enabled, so the user can press it
        // again.
        submitVoteButton_->setSelected(delivered);
    }
    if (delivered) {
        // Only a delivery marks the poll as sent, which is what later blocks a second send.
        poll().markSent();
        showSentState();
        logEvent("widgetVoteSubmitted");
    } else {
        AlertView::alertView(kVoteFailedTitle, kVoteFailedMessage, nullptr, "OK")->show();
    }
    // Clearing the request lets isSending report false and lets a later press start a new send.
    voteRequest_.reset();
}

// --- Tooltips --------------------------------------------------------------------------------

void SideMenuViewController::showToolTip()
{
    // Once the countdown reads kWidgetLaunchedText, this tap closes the menu instead of showing
    // the tooltip.
    if (PlovioManager::shared()->widgetSecondsRemainingString() == kWidgetLaunchedText) {
        hideOthers(toolTipTop_);
        if (NavigationController* menu = navigationController())
            menu->dismissViewController(false);
        return;
    }
    toggle(toolTipTop_);
}

void SideMenuViewController::showToolTipBottom()
{
    toggle(toolTipBottom_);
}

void SideMenuViewController::showToolTipVoteItem()
{
    toggle(toolTipVote_);
}

void SideMenuViewController::hideToolTip()
{
    hide(toolTipTop_);
}

void SideMenuViewController::hideToolTipBottom()
{
    hide(toolTipBottom_);
}

void SideMenuViewController::hideToolTipVoteItem()
{
    hide(toolTipVote_);
}

void SideMenuViewController::toggle(ToolTip& tooltip)
{
    // Hides the other tooltips first, so at most one of the three is visible.
    hideOthers(tooltip);
    if (!tooltip.view)
        return;
    // A second tap on a visible tooltip hides it, which makes this a toggle.
    if (!tooltip.view->isHidden()) {
        hide(tooltip);
        return;
    }
    View* view = tooltip.view;
    Button* button = tooltip.button;
    // The first animation fades the tooltip (and its button) in; the second moves it down by
    // kToolTipBobHeight and back, repeating.
    View::animateWithDuration(kToolTipFadeDuration, [view, button] {
        view->setHidden(false);
        if (button)
            button->setHidden(false);
        view->setAlpha(1);
    });
    View::animateWithDuration(kToolTipBobDuration, 0, kViewAnimationOptionRepeat | kViewAnimationOptionAutoreverse,
                              [view] { view->setTransform(AffineTransformMakeTranslation(0, kToolTipBobHeight)); });
}

void SideMenuViewController::hide(ToolTip& tooltip)
{
    // Does nothing when the outlet is missing or the tooltip is already hidden.
    if (!tooltip.view || tooltip.view->isHidden())
        return;
    tooltip.view->setHidden(true);
    // Alpha goes back to 0 so the next toggle fades in from nothing.
    tooltip.view->setAlpha(0);
    if (tooltip.button)
        tooltip.button->setHidden(true);
}

void SideMenuViewController::hideOthers(const ToolTip& kept)
{
    // Compares addresses, so only the passed tooltip itself is kept visible.
    for (ToolTip* tooltip : {&toolTipTop_, &toolTipBottom_, &toolTipVote_}) {
        if (tooltip != &kept)
            hide(*tooltip);
    }
}

// --- The other buttons -----------------------------------------------------------------------

void SideMenuViewController::showVoteHelpFTUE()
{
    logEvent("widgetShowVoteHelpFTUE");
    // Records that the help prompt has been shown before presenting it, with this screen as the
    // presenter.
    storeDefault("SideMenuViewController", VotePoll::kVoteFtueWasShownKey, true);
    presentFrameworkScene(VoteHelpPromptViewController::kStoryboard, VoteHelpPromptViewController::kSceneIdentifier,
                          this);
}

void SideMenuViewController::reviewButtonPressed()
{
    PlovioManager::shared()->openOwnAppStorePage();
}

void SideMenuViewController::shareButtonPressed()
{
    // Dismisses whatever the host's root controller presents and this screen too, then logs the
    // event.
    if (ViewController* root = hostRootViewController())
        root->dismissViewController(true);
    dismissViewController(true);
    logEvent("SideMenuVshareButtonPressed");
}

void SideMenuViewController::openClassicAppWithSender(View*)
{
    // Only logs the event; nothing is opened.
    logEvent("SideMenuVopenClassicApp");
}

void SideMenuViewController::launchEmailWithSender(View*)
{
    lmLog("launchEmail");
    LMRef<MailComposeViewController> composer = MailComposeViewController::mailComposeViewController();
    // The composer is null when mail cannot be sent here; the tap then only logs.
    if (!composer) {
        lmLog("SideMenuViewController: mail cannot be sent");
        return;
    }
    // This screen becomes the delegate, so mailComposeControllerDidFinish below receives the
    // result.
    composer->setMailComposeDelegate(this);
    composer->setSubject(kFeedbackSubject);
    composer->setMessageBody(kFeedbackBody, false);
    composer->setToRecipients({kFeedbackAddress});
    presentViewController(composer.get(), true);
}

void SideMenuViewController::mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                                            const std::optional<PlatformError>& error)
{
    switch (result) {
    case MailComposeResult::Cancelled:
        lmLog("Mail cancelled");
        break;
    case MailComposeResult::Saved:
        lmLog("Mail saved");
        break;
    case MailComposeResult::Sent:
        lmLog("Mail sent");
        break;
    case MailComposeResult::Failed:
        // Only a failure logs a reason, taken from the error's localized description when one is
        // given.
        lmLog("Mail sent failure: %s", error ? lmLoggablePath(error->localizedDescription).c_str() : "");
        break;
    }
    lmLog("Dismiss");
    // The composer is dismissed after every result, whether cancelled, saved, sent or failed.
    dismissViewController(true);
}
