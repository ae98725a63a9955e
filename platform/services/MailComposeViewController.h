#pragma once
// The screen that composes an e-mail. Sending writes the message as an RFC 5322 ".eml" file into
// the outbox folder of the user's data folder (a mail program of the user's takes it from there);
// saving writes it into the drafts folder. The delegate hears how the screen ended; dismissing it
// is the presenter's work, as on the platform. The user's actions are `send`, `saveDraft` and
// `cancel` (a test, or the screen's buttons). Main thread.

#include "MailMessage.h"
#include "foundation/PlatformError.h"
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

class MailComposeViewController : public ViewController {
public:
    // Codes of the errors that come with Failed (domain "Mail").
    enum ErrorCode : int64_t { kMessageRefused = 1, kWriteFailed = 2 };

    // Null when mail cannot be sent (see canSendMail), as on the platform.
    static LMRef<MailComposeViewController> mailComposeViewController();

    // Writing into the outbox counts as sending, so mail can be sent unless the program or a test
    // says there is no mail account.
    static bool canSendMail() { return canSendMail_; }
    static void setCanSendMail(bool can) { canSendMail_ = can; }

    void setSubject(const std::string& subject) { message_.subject = subject; }
    void setMessageBody(const std::string& body, bool isHTML);
    void setToRecipients(const std::vector<std::string>& recipients) { message_.toRecipients = recipients; }
    void setCcRecipients(const std::vector<std::string>& recipients) { message_.ccRecipients = recipients; }
    void setBccRecipients(const std::vector<std::string>& recipients) { message_.bccRecipients = recipients; }
    void addAttachmentData(std::vector<uint8_t> data, const std::string& mimeType, const std::string& fileName);
    const MailMessage& message() const { return message_; }

    // Not retained.
    MailComposeViewControllerDelegate* mailComposeDelegate() const { return delegate_; }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Writes the message into the outbox: Sent, or Failed with the reason (an address or MIME
    // type the message refuses, a folder that cannot be written).
    void send();
    // Writes it into the drafts folder: Saved, or Failed.
    void saveDraft();
    void cancel();

    // "Mail/Outbox" and "Mail/Drafts" in the user's data folder of the moment.
    static std::string outboxFolder();
    static std::string draftsFolder();
    // The file the last send or save wrote; "" when none did.
    const std::string& writtenPath() const { return writtenPath_; }

protected:
    MailComposeViewController() = default;
    // The screen: a bar with Cancel, the subject and Send, then the recipients and attachments.
    void loadView() override;

private:
    // Writes the message into `folder`; the error when it could not.
    std::optional<PlatformError> writeInto(const std::string& folder);
    void finish(MailComposeResult result, const std::optional<PlatformError>& error);

    static inline bool canSendMail_ = true;
    MailMessage message_;
    MailComposeViewControllerDelegate* delegate_ = nullptr;
    std::string writtenPath_;
};
