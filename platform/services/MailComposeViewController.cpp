/*
 * A view controller for writing one message. The setters fill message_ and remember what was set,
 * loadView builds fields showing those values, and send or saveDraft read the fields back through
 * takeFieldValues before checking and encoding the message. Each encode uses a fresh envelope; the
 * result goes to MailSender or is written into the Drafts folder. Results reach the delegate
 * through finish, and failures also show an alert. While a send is in flight, the bar buttons and
 * fields are disabled and send, saveDraft and cancel do nothing until deliveryEnded.
 */
#include "MailComposeViewController.h"

#include "MailTransport.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ModalBar.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

namespace {

// $EMAIL when it is a plain address, else the login name at localhost.
std::string senderAddress()
{
    // $EMAIL is used only when it passes isValidMailAddress; otherwise the login name is tried.
    if (const char* email = std::getenv("EMAIL"); email && isValidMailAddress(email))
        return email;
    const passwd* user = ::getpwuid(::getuid());
    // getpwuid can return null; an empty login then fails validation and the fixed fallback
    // address is used.
    const std::string login = user && user->pw_name ? std::string(user->pw_name) + "@localhost" : std::string();
    return isValidMailAddress(login) ? login : std::string("user@localhost");
}

// RFC 5322 date-time in UTC, with English names whatever the locale.
std::string mailDate(const std::tm& utc)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    // The arrays are indexed by tm_wday (0 to 6) and tm_mon (0 to 11), and tm_year counts from
    // 1900. With fields in their usual ranges the text is 31 characters, within the 40-byte
    // buffer.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

constexpr double kMargin = 12;
constexpr double kRowHeight = 32;
constexpr double kCaptionWidth = 76;
constexpr Color kBodyBackground = ColorMake(0.96, 0.96, 0.96);

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string attachmentLine(const MailMessage& message)
{
    std::vector<std::string> names;
    for (const MailAttachment& attachment : message.attachments)
        names.push_back(attachment.fileName);
    return "Attached: " + (names.empty() ? std::string("nothing") : joined(names));
}

void tell(const std::string& title, const std::string& message)
{
    // The alert has no delegate and only an OK button; nothing waits for it to be closed.
    AlertView::alertView(title, message, nullptr, "OK")->show();
}

// A caption and a one-line field on the row at `y`.
LMRef<TextField> addFieldRow(View& root, double y, const std::string& caption, const std::string& text)
{
    const double width = root.bounds().size.width;
    LMRef<Label> label = Label::labelWithFrame(RectMake(kMargin, y, kCaptionWidth, kRowHeight));
    label->setText(caption);
    root.addSubview(label.get());
    LMRef<TextField> field =
        TextField::textFieldWithFrame(RectMake(kMargin + kCaptionWidth, y, width - 2 * kMargin - kCaptionWidth, kRowHeight));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setText(text);
    root.addSubview(field.get());
    return field;
}

PlatformError mailError(int64_t code, const std::string& description)
{
    lmLog("Mail: %s", lmLoggablePath(description).c_str());  // may name the outbox
    return {"Mail", code, description};
}

} // namespace

LMRef<MailComposeViewController> MailComposeViewController::mailComposeViewController()
{
    // Callers get nullptr when mail cannot be sent and must check before presenting.
    if (!canSendMail())
        return nullptr;
    return lmInit(new MailComposeViewController, [](MailComposeViewController& composer) { return composer.init(); });
}

MailComposeViewController::~MailComposeViewController()
{
    // The draft question still names this controller as its delegate; detaching it keeps a later
    // click from reaching a destroyed controller.
    if (draftQuestion_)
        draftQuestion_->setDelegate(nullptr);
}

void MailComposeViewController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(Color::white());
    const Size size = root->bounds().size;
    bar_ = makeModalBar(size.width, barTitle(), cancelBarButton([this] { cancel(); }), {"Send", [this] { send(); }});
    root->addSubview(bar_.get());
    double y = kModalBarHeight + kMargin;
    // Fields start with what the setters recorded before the view was loaded.
    toField_ = addFieldRow(*root, y, "To:", setTo_);
    toField_->setKeyboardType(KeyboardType::EmailAddress);
    y += kRowHeight + kMargin / 2;
    subjectField_ = addFieldRow(*root, y, "Subject:", setSubject_);
    y += kRowHeight + kMargin / 2;
    LMRef<Label> attached = Label::labelWithFrame(RectMake(kMargin, y, size.width - 2 * kMargin, kRowHeight));
    attached->setText(attachmentLine(message_));
    root->addSubview(attached.get());
    y += kRowHeight + kMargin / 2;
    // The body's height is clamped at zero when the view is too short for the rows above it.
    bodyView_ = TextView::textViewWithFrame(RectMake(kMargin, y, size.width - 2 * kMargin, std::max(0.0, size.height - y - kMargin)));
    bodyView_->setText(shownBody_.text);
    bodyView_->setBackgroundColor(kBodyBackground);  // where the message can be edited
    root->addSubview(bodyView_.get());
}

std::string MailComposeViewController::barTitle() const
{
    return message_.subject.empty() ? "New Message" : message_.subject;
}

void MailComposeViewController::setSubject(const std::string& subject)
{
    message_.subject = subject;
    setSubject_ = subject;
    // Setters work before and after loading; the on-screen field is updated only once it exists.
    if (subjectField_)
        subjectField_->setText(subject);
}

void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML)
{
    message_.body = body;
    message_.bodyIsHTML = isHTML;
    setBody_ = body;
    // A plain body is shown as it is, with no links; an HTML body is shown in its text form, with
    // its links remembered for rebuilding.
    shownBody_ = isHTML ? mailBodyText(body) : MailBodyText{body, {}};
    if (bodyView_)
        bodyView_->setText(shownBody_.text);
}

void MailComposeViewController::setToRecipients(const std::vector<std::string>& recipients)
{
    message_.toRecipients = recipients;
    // This joined form is both what the To field shows and what isEdited compares against.
    setTo_ = joined(recipients);
    if (toField_)
        toField_->setText(setTo_);
}

void MailComposeViewController::addAttachmentData(std::vector<uint8_t> data, const std::string& mimeType,
                                                  const std::string& fileName)
{
    message_.attachments.push_back({std::move(data), mimeType, fileName});
}

std::string MailComposeViewController::outboxFolder()
{
    return userDataDirectory() + "/Mail/Outbox";
}

std::string MailComposeViewController::draftsFolder()
{
    return userDataDirectory() + "/Mail/Drafts";
}

void MailComposeViewController::takeFieldValues()
{
    // Before the view loads, message_ keeps the values from the setters.
    if (!isViewLoaded())
        return;
    message_.toRecipients = recipientsIn(toField_->text());
    message_.subject = subjectField_->text();
    const std::string& text = bodyView_->text();
    // An unchanged body sends the body exactly as it was set, so an HTML body is not rebuilt. An
    // edited HTML body is rebuilt with the links found when it was set.
    if (text == shownBody_.text)
        message_.body = setBody_;
    else
        message_.body = message_.bodyIsHTML ? mailBodyHTML(text, shownBody_.links) : text;
}

bool MailComposeViewController::isEdited() const
{
    // Nothing counts as edited before the view loads, so cancel then finishes without a question.
    return isViewLoaded() && (toField_->text() != setTo_ || subjectField_->text() != setSubject_ ||
                              bodyView_->text() != shownBody_.text);
}

std::string MailComposeViewController::refusalReason() const
{
    // The checks run in order: an empty To, then each address, then a subject that contains a line
    // break.
    if (message_.toRecipients.empty())
        return "Enter the address to send the message to in the To field.";
    if (std::string reason = recipientRefusalReason(); !reason.empty())
        return reason;
    if (message_.subject.find_first_of("\r\n") != std::string::npos)
        return "The subject must be one line.";
    return {};
}

std::string MailComposeViewController::recipientRefusalReason() const
{
    // Only the first address that parseMailbox rejects is reported.
    for (const std::string& address : message_.toRecipients)
        if (!parseMailbox(address))
            return "\"" + address + "\" is not an e-mail address. Enter addresses like name@example.org or "
                   "Name <name@example.org>, separated by commas.";
    return {};
}

std::optional<std::string> MailComposeViewController::encode(std::optional<PlatformError>& error) const
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    const std::string unique = randomMailToken();
    // One random token supplies both the message id and the part boundary, so both are new for
    // each encode.
    const MailEnvelope envelope{senderAddress(), mailDate(utc), unique + "@localhost", "=_grafona_" + unique};
    std::string reason;
    std::optional<std::string> text = encodeMailMessage(message_, envelope, reason);
    // When encoding fails, error is set and nullopt is returned; callers read error only in that
    // case.
    if (!text)
        error = mailError(kMessageRefused, "the message was not written: " + reason);
    return text;
}

std::optional<PlatformError> MailComposeViewController::writeInto(const std::string& folder, const std::string& text)
{
    // An empty path from writeMailFile means nothing was written.
    writtenPath_ = writeMailFile(folder, text);
    if (writtenPath_.empty())
        return mailError(kWriteFailed, "the message could not be written into " + folder);
    return std::nullopt;
}

void MailComposeViewController::finish(MailComposeResult result, const std::optional<PlatformError>& error)
{
    // Without a delegate the result goes nowhere.
    if (delegate_)
        delegate_->mailComposeControllerDidFinish(*this, result, error);
}

void MailComposeViewController::fail(const std::string& title, const PlatformError& error)
{
    // The alert is shown first, then the delegate hears Failed with the same error.
    tell(title, "The message was not sent or kept: " + error.localizedDescription + ".");
    finish(MailComposeResult::Failed, error);
}

void MailComposeViewController::setSending(bool sending)
{
    sending_ = sending;
    if (!bar_)
        return;
    // The bar's buttons are disabled while sending, and its label shows the sending title;
    // afterwards the label goes back to the subject or New Message.
    for (const LMRef<View>& item : bar_->subviews()) {
        if (auto* button = dynamic_cast<Button*>(item.get()))
            button->setEnabled(!sending);
        else if (auto* label = dynamic_cast<Label*>(item.get()))
            label->setText(sending ? kSendingTitle : barTitle());
    }
    // What is typed now would not go with the message.
    const std::initializer_list<TextInputView*> fields{toField_.get(), subjectField_.get(), bodyView_.get()};
    for (TextInputView* field : fields) {
        if (sending)
            field->resignFirstResponder();
        field->setEnabled(!sending);
    }
}

void MailComposeViewController::send()
{
    // A second Send while one is in flight does nothing.
    if (sending_)
        return;
    takeFieldValues();
    if (const std::string reason = refusalReason(); !reason.empty()) {
        tell("Cannot Send Mail", reason);
        return;
    }
    // The path is cleared so a path from an earlier attempt is not reported for this one.
    writtenPath_.clear();
    std::optional<PlatformError> error;
    std::optional<std::string> text = encode(error);
    if (!text) {
        fail("Mail Not Sent", *error);
        return;
    }
    setSending(true);
    MailSender::send(MailTransport::findSendmail(), std::move(*text), outboxFolder(),
                     [self = LMRef<MailComposeViewController>(this)](const MailSendResult& result) {
                         self->deliveryEnded(result);
                     });
}

void MailComposeViewController::deliveryEnded(const MailSendResult& result)
{
    // The controls are enabled again before any alert or delegate call.
    setSending(false);
    const MailDelivery& delivery = result.delivery;
    if (delivery.outcome == MailDelivery::Outcome::Delivered) {
        finish(MailComposeResult::Sent, std::nullopt);
        return;
    }
    writtenPath_ = result.keptPath;
    // An undelivered message that could not be kept in the outbox is a failure.
    if (writtenPath_.empty()) {
        fail("Mail Not Sent", mailError(kWriteFailed, "the message could not be written into " + outboxFolder()));
        return;
    }
    lmLog("Mail: %s; the message was kept in %s", lmLoggable(delivery.reason, kLoggedPathCharacters).c_str(),
          lmLoggablePath(writtenPath_).c_str());
    tell("Mail Not Sent", "The message was not sent: " + delivery.reason + ". It was kept in " + writtenPath_ + ".");
    // Without a transport, the kept message counts as Saved; any other failed delivery reports
    // Failed with kDeliveryFailed.
    if (delivery.outcome == MailDelivery::Outcome::NoTransport)
        finish(MailComposeResult::Saved, std::nullopt);
    else
        finish(MailComposeResult::Failed, PlatformError{"Mail", kDeliveryFailed, delivery.reason});
}

void MailComposeViewController::saveDraft()
{
    if (sending_)
        return;
    takeFieldValues();
    // A half-typed address would fail the draft, and the screen would go with what was typed.
    if (const std::string reason = recipientRefusalReason(); !reason.empty()) {
        tell("Cannot Save Draft", reason);
        return;
    }
    writtenPath_.clear();
    std::optional<PlatformError> error;
    const std::optional<std::string> text = encode(error);
    // The draft is written only when encoding succeeded; error then holds whichever of the two
    // steps failed.
    if (text)
        error = writeInto(draftsFolder(), *text);
    if (error)
        fail("Draft Not Saved", *error);
    else
        finish(MailComposeResult::Saved, std::nullopt);
}

void MailComposeViewController::cancel()
{
    if (sending_)
        return;
    // An untouched message closes as Cancelled without asking.
    if (!isEdited()) {
        finish(MailComposeResult::Cancelled, std::nullopt);
        return;
    }
    // Keep Editing is the alert's cancel button; choosing it leaves the composer open without a
    // delegate call.
    draftQuestion_ = AlertView::alertView(kDraftQuestion, "The message has not been sent.", this, kKeepEditing,
                                          {kSaveDraft, kDeleteDraft});
    draftQuestion_->show();
}

void MailComposeViewController::alertViewClickedButtonAtIndex(AlertView& alert, int64_t index)
{
    const std::string answer = alert.buttonTitleAtIndex(index);
    // Answers are matched by button title, so these texts must match the ones passed to the alert.
    if (answer == kSaveDraft)
        saveDraft();
    else if (answer == kDeleteDraft)
        finish(MailComposeResult::Cancelled, std::nullopt);
}
