#include "MailComposeViewController.h"

#include "Log.h"
#include "foundation/FileSystem.h"
#include "ui/Label.h"
#include "ui/ModalBar.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace {

// 16 random hex digits: unique names and message ids without a shared counter.
std::string randomHex()
{
    std::random_device device;
    const uint64_t value = uint64_t(device()) << 32 | device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// $EMAIL when it is a plain address, else the login name at localhost.
std::string senderAddress()
{
    if (const char* email = std::getenv("EMAIL"); email && isValidMailAddress(email))
        return email;
    const passwd* user = ::getpwuid(::getuid());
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
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

constexpr double kMargin = 12;
constexpr double kSummaryHeight = 120;

// "To: a, b" and "Attached: x.png" lines, or what is missing.
std::string summaryOf(const MailMessage& message)
{
    const auto joined = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : ", ") + item;
        return text;
    };
    std::vector<std::string> names;
    for (const MailAttachment& attachment : message.attachments)
        names.push_back(attachment.fileName);
    return "To: " + joined(message.toRecipients) + "\nAttached: " + (names.empty() ? "nothing" : joined(names));
}

PlatformError mailError(int64_t code, const std::string& description)
{
    lmLog("Mail: %s", description.c_str());
    return {"Mail", code, description};
}

} // namespace

LMRef<MailComposeViewController> MailComposeViewController::mailComposeViewController()
{
    if (!canSendMail())
        return nullptr;
    return lmInit(new MailComposeViewController, [](MailComposeViewController& composer) { return composer.init(); });
}

void MailComposeViewController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(Color::white());
    const double width = root->bounds().size.width;
    const std::string title = message_.subject.empty() ? "New Message" : message_.subject;
    root->addSubview(makeModalBar(width, title, {"Cancel", [this] { cancel(); }}, {"Send", [this] { send(); }}).get());
    LMRef<Label> summary =
        Label::labelWithFrame(RectMake(kMargin, kModalBarHeight + kMargin, width - 2 * kMargin, kSummaryHeight));
    summary->setNumberOfLines(0);
    summary->setText(summaryOf(message_));
    root->addSubview(summary.get());
}

void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML)
{
    message_.body = body;
    message_.bodyIsHTML = isHTML;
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

std::optional<PlatformError> MailComposeViewController::writeInto(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    const std::string unique = randomHex();
    const MailEnvelope envelope{senderAddress(), mailDate(utc), unique + "@localhost", "=_grafona_" + unique};
    std::string reason;
    const std::optional<std::string> text = encodeMailMessage(message_, envelope, reason);
    if (!text)
        return mailError(kMessageRefused, "the message was not written: " + reason);
    char stamp[20];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string path = folder + "/" + stamp + "-" + unique + ".eml";
    if (!makeDirectories(folder) || !writeFileAtomically(path, *text, NewFileMode::UserUmask))
        return mailError(kWriteFailed, "the message could not be written into " + folder);
    writtenPath_ = path;
    return std::nullopt;
}

void MailComposeViewController::finish(MailComposeResult result, const std::optional<PlatformError>& error)
{
    if (delegate_)
        delegate_->mailComposeControllerDidFinish(*this, result, error);
}

void MailComposeViewController::send()
{
    const std::optional<PlatformError> error = writeInto(outboxFolder());
    finish(error ? MailComposeResult::Failed : MailComposeResult::Sent, error);
}

void MailComposeViewController::saveDraft()
{
    const std::optional<PlatformError> error = writeInto(draftsFolder());
    finish(error ? MailComposeResult::Failed : MailComposeResult::Saved, error);
}

void MailComposeViewController::cancel()
{
    finish(MailComposeResult::Cancelled, std::nullopt);
}
