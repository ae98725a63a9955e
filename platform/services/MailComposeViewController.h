#pragma once
// The screen that composes an e-mail: editable To, Subject and message fields (prefilled with
// what the program set) and the attachments' names. Send needs at least one valid recipient and
// a one-line subject, else an alert says what is wrong and the screen stays. A sent message goes
// to the system's mail transfer agent on a worker (see MailSender), so the window stays live
// while the screen says it is sending; without an agent, or when the agent does not take it in
// time, the message is kept as an RFC 5322 ".eml" file in the outbox of the user's data folder
// and an alert says where. An HTML message shows as readable text (see MailBodyText); while that
// text is not edited the message goes as it was set. Saving writes it into the drafts folder;
// Cancel on an edited message asks whether to save it there first. The delegate hears
// truthfully how the screen ended (Sent only when the agent took the message, Saved when it was
// kept instead); every outcome but Sent, Saved-as-draft and Cancelled is also told to the user
// in an alert. Dismissing the screen is the presenter's work, as on the platform. The user's actions
// are `send`, `saveDraft` and `cancel` (a test, or the screen's buttons; Escape is Cancel). Main thread.

#include "MailBodyText.h"
#include "MailMessage.h"
#include "MailSender.h"
#include "foundation/PlatformError.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include <optional>
#include <string>
#include <vector>

class MailComposeViewController;

// The platform's numbering.
enum class MailComposeResult : int64_t { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    // `error` is set only with Failed.
    virtual void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult /*result*/,
                                                const std::optional<PlatformError>& /*error*/) {}

protected:
    ~MailComposeViewControllerDelegate() = default;
};

class MailComposeViewController : public ViewController, private AlertViewDelegate {
public:
    // Codes of the errors that come with Failed (domain "Mail").
    enum ErrorCode : int64_t { kMessageRefused = 1, kWriteFailed = 2, kDeliveryFailed = 3 };

    // Null when mail cannot be sent (see canSendMail), as on the platform.
    static LMRef<MailComposeViewController> mailComposeViewController();

    // A message can always leave the composer (to the agent or the outbox), so mail can be sent
    // unless the program or a test says there is no mail account.
    static bool canSendMail() { return canSendMail_; }
    static void setCanSendMail(bool can) { canSendMail_ = can; }

    // The setters also fill the screen's fields when it is loaded.
    void setSubject(const std::string& subject);
    void setMessageBody(const std::string& body, bool isHTML);
    void setToRecipients(const std::vector<std::string>& recipients);
    void setCcRecipients(const std::vector<std::string>& recipients) { message_.ccRecipients = recipients; }
    void setBccRecipients(const std::vector<std::string>& recipients) { message_.bccRecipients = recipients; }
    void addAttachmentData(std::vector<uint8_t> data, const std::string& mimeType, const std::string& fileName);
    // The message as set, with the fields' values once the user's send or save took them.
    const MailMessage& message() const { return message_; }

    // The screen's fields; null before the view is loaded. Recipients in To are separated by
    // commas or semicolons; each is an address or a display name and an address in angle brackets.
    TextField* toField() const { return toField_.get(); }
    TextField* subjectField() const { return subjectField_.get(); }
    TextView* bodyView() const { return bodyView_.get(); }

    // Not retained.
    MailComposeViewControllerDelegate* mailComposeDelegate() const { return delegate_; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Checks the fields, then hands the message to the mail transfer agent; the delegate hears on
    // the main run loop: Sent; kept in the outbox instead: Saved (no agent) or Failed with
    // kDeliveryFailed (the agent refused it or did not finish in time); Failed with the reason
    // when it could not be written at all. Refused fields end nothing.
    void send();
    // Writes it into the drafts folder: Saved, or Failed. A recipient that is not an address ends
    // nothing: an alert says what to fix.
    void saveDraft();
    // Cancelled; when the user edited a field, first a question: kSaveDraft saves the draft,
    // kDeleteDraft ends with Cancelled, kKeepEditing leaves the screen as it is.
    void cancel();
    // While a sent message is on its way: the bar reads kSendingTitle, its buttons are disabled
    // (send, saveDraft and cancel do nothing) and the fields cannot be edited.
    bool isSending() const { return sending_; }

    static constexpr const char* kSendingTitle = "Sending\xe2\x80\xa6";
    static constexpr const char* kDraftQuestion = "Save this message as a draft?";
    static constexpr const char* kSaveDraft = "Save Draft";
    static constexpr const char* kDeleteDraft = "Delete Draft";
    static constexpr const char* kKeepEditing = "Cancel";

    // "Mail/Outbox" and "Mail/Drafts" in the user's data folder of the moment.
    static std::string outboxFolder();
    static std::string draftsFolder();
    // The file the last send or save wrote; "" when none did (a message the agent took).
    const std::string& writtenPath() const { return writtenPath_; }

protected:
    MailComposeViewController() = default;
    ~MailComposeViewController() override;
    // The screen: a bar with Cancel, the subject and Send, then the fields and attachments.
    void loadView() override;

private:
    // Copies the fields' values into the message (when the screen is loaded).
    void takeFieldValues();
    // Whether a field's text differs from what the program put there.
    bool isEdited() const;
    // The answer to kDraftQuestion.
    void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) override;
    // The reason Send cannot go ahead, or "" when the recipients and subject are fine.
    std::string refusalReason() const;
    // The reason a recipient in To cannot be written, or "".
    std::string recipientRefusalReason() const;
    // The message's text, or the error when it cannot be encoded.
    std::optional<std::string> encode(std::optional<PlatformError>& error) const;
    // Writes `text` into `folder`; the error when it could not.
    std::optional<PlatformError> writeInto(const std::string& folder, const std::string& text);
    // Tells the user the message went nowhere, then the delegate: Failed.
    void fail(const std::string& title, const PlatformError& error);
    std::string barTitle() const;
    void setSending(bool sending);
    // The agent's answer: Sent, or where the message was kept and why, told to the user.
    void deliveryEnded(const MailSendResult& result);
    void finish(MailComposeResult result, const std::optional<PlatformError>& error);

    static inline bool canSendMail_ = true;
    MailMessage message_;
    // The fields' texts as the program set them, and the body as it was set.
    std::string setTo_;
    std::string setSubject_;
    std::string setBody_;
    MailBodyText shownBody_;
    MailComposeViewControllerDelegate* delegate_ = nullptr;
    LMRef<AlertView> draftQuestion_;
    std::string writtenPath_;
    bool sending_ = false;
    LMRef<View> bar_;
    LMRef<TextField> toField_;
    LMRef<TextField> subjectField_;
    LMRef<TextView> bodyView_;
};
