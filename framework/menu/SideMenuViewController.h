#pragma once
// The side menu the floating widget opens: the maker's next app (title, icon, countdown), a
// three-question poll sent once per next app to the maker's vote page, three help tooltips, the
// poll's help prompt, the host's store page, a feedback mail and a close button. Scene
// "SideMenuVC" inside the navigation controller "LeftMenuNavigationController" of the framework's
// "Storyboard". Main thread.

#include "QVExport.h"

#include "menu/VotePoll.h"
#include "menu/VoteRequest.h"

#include "foundation/NotificationCenter.h"
#include "services/MailComposeViewController.h"
#include "ui/ActivityIndicator.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

#include <array>
#include <memory>
#include <string>

// One question of the poll: its two answer buttons and its text.
struct VoteItem {
    Button* yesButton = nullptr;
    Button* noButton = nullptr;
    Label* label = nullptr;
};

class QV_EXPORT SideMenuViewController : public ViewController, public MailComposeViewControllerDelegate {
public:
    static LMRef<SideMenuViewController> make();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void registerBindings(LayoutBindings& bindings) override;

    void updateTimerLabelNotificationReceived(const Notification&);
    void missingAppIconWasDownloaded(const Notification&);
    void voteYesButtonPressedWithSender(View* sender);
    void voteNoButtonPressedWithSender(View* sender);
    // Sends the answers when every question has one and they did not go out yet.
    void submitVoteButtonPressedWithSender(View* sender);
    void showToolTip();
    void showToolTipBottom();
    void showToolTipVoteItem();
    void hideToolTip();
    void hideToolTipBottom();
    void hideToolTipVoteItem();
    void showVoteHelpFTUE();
    void reviewButtonPressed();
    void shareButtonPressed();
    void openClassicAppWithSender(View* sender);
    void launchEmailWithSender(View* sender);
    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                        const std::optional<PlatformError>& error) override;

    const std::array<VoteItem, VotePoll::kQuestionCount>& voteItems() const { return voteItems_; }
    Label* timerLabel() const { return timerLabel_; }
    Label* launchAppTitleLabel() const { return launchAppTitleLabel_; }
    Button* launchAppIconButton() const { return launchAppIconButton_; }
    Button* submitVoteButton() const { return submitVoteButton_; }
    Label* submitVoteLabel() const { return submitVoteLabel_; }
    Label* voteSentLabel() const { return voteSentLabel_; }
    View* submitVoteButtonInProgress() const { return submitVoteButtonInProgress_; }
    View* toolTipTopItem() const { return toolTipTop_.view; }
    View* toolTipBottomItem() const { return toolTipBottom_.view; }
    View* toolTipVoteItem() const { return toolTipVote_.view; }
    // Whether a send waits for the vote page's answer.
    bool isSending() const { return static_cast<bool>(voteRequest_); }

    static constexpr const char* kStoryboard = "Storyboard";
    static constexpr const char* kNavigationIdentifier = "LeftMenuNavigationController";
    static constexpr const char* kFeedbackSubject = "Tintaro Feedback";
    static constexpr const char* kFeedbackBody = "Hey Ostrevan devs,";
    static constexpr const char* kFeedbackAddress = "support@ostrevan.net";
    static constexpr const char* kVoteFailedTitle = "Votes not sent";
    static constexpr const char* kVoteFailedMessage = "Your votes could not be sent. Please try again.";

protected:
    SideMenuViewController() = default;

private:
    // A tooltip view with the button shown beside it.
    struct ToolTip {
        View* view = nullptr;
        Button* button = nullptr;
    };

    void answer(View* sender, VotePoll::Answer answer);
    void updateTimerLabel();
    void fillQuestions();
    void restorePoll();
    void showLaunchAppIcon();
    void observe();
    VotePoll::Answers selectedAnswers() const;
    VoteSubmission submission(const VotePoll::Answers& answers) const;
    VotePoll poll() const;
    void showSendingState();
    void showSentState();
    void endSending(bool delivered);
    void toggle(ToolTip& tooltip);
    static void hide(ToolTip& tooltip);
    void hideOthers(const ToolTip& kept);

    Label* submitVoteLabel_ = nullptr;
    Label* voteSentLabel_ = nullptr;
    Label* timerLabel_ = nullptr;
    std::string iconString_;
    ToolTip toolTipTop_;
    ToolTip toolTipBottom_;
    ToolTip toolTipVote_;
    Button* submitVoteButton_ = nullptr;
    View* submitVoteButtonInProgress_ = nullptr;
    ActivityIndicator* submitVoteInProgressActivitySpinner_ = nullptr;
    Label* launchAppTitleLabel_ = nullptr;
    Button* launchAppIconButton_ = nullptr;
    std::array<VoteItem, VotePoll::kQuestionCount> voteItems_{};  // question n is item n - 1
    // The screen's own observers and request: they end with it.
    ObserverToken timerObserver_;
    ObserverToken iconObserver_;
    std::unique_ptr<VoteRequest> voteRequest_;
};
