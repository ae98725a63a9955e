#include "services/MailComposeViewController.h"
#include "services/MailTransport.h"
#include "ui/Button.h"
#include "ui/PresentationRegistry.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "MimeReader.h"
#include "TestSupport.h"
#include "foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

namespace {

class RecordingMailDelegate final : public MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult r,
                                        const std::optional<PlatformError>& e) override
    {
        results.push_back(r);
        error = e;
    }
    std::vector<MailComposeResult> results;
    std::optional<PlatformError> error;
};

class MailComposeViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("EMAIL", "sketcher@example.org");
        // No mail transfer agent unless a test installs one in bin/.
        environment_.set("PATH", data_.file("bin").c_str());
        MailTransport::setSystemFolders({});
        composer_ = MailComposeViewController::mailComposeViewController();
        ASSERT_TRUE(composer_);
        composer_->setMailComposeDelegate(&delegate_);
    }

    void TearDown() override
    {
        MailTransport::setSystemFolders({"/usr/sbin", "/usr/lib"});
        PresentationRegistry::shared().clear();
    }

    // A sendmail first in PATH that records its arguments and its input, then exits with `status`.
    void installSendmail(int status)
    {
        data_.write("bin/sendmail", "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + data_.file("sendmail-arguments") +
                                        "'\ncat > '" + data_.file("sendmail-input") + "'\nexit " +
                                        std::to_string(status) + "\n");
        std::filesystem::permissions(data_.file("bin/sendmail"), std::filesystem::perms::owner_all);
    }

    static std::string shownAlert()
    {
        PendingPresentation* top = PresentationRegistry::shared().top();
        return top ? top->presentationTitle() + ": " + top->presentationMessage() : "";
    }

    // The sketch mail as the share sheet composes it.
    void composeSketchMail()
    {
        composer_->setToRecipients({"friend@example.org"});
        composer_->setSubject("Sketch for you!");
        composer_->setMessageBody("<html>Here's a sketch I created with the <a href=\"https://grafona.example\">"
                                  "Grafona!</a> app by Ostrevan for iPhone:<br/></html>",
                                  true);
        composer_->addAttachmentData(png_, "image/png", "Grafona.png");
    }

    static std::vector<std::string> filesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder data_;
    ScopedEnvironment environment_;
    RecordingMailDelegate delegate_;
    LMRef<MailComposeViewController> composer_;
    const std::vector<uint8_t> png_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0xff};
};

TEST_F(MailComposeViewControllerTest, WithoutAMailTransferAgentTheMessageIsKeptInTheOutboxAndTheUserTold)
{
    composeSketchMail();
    composer_->send();

    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Saved});
    EXPECT_FALSE(delegate_.error);
    const std::vector<std::string> files = filesIn(MailComposeViewController::outboxFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(\d{8}-\d{6}-[0-9a-f]{16}\.eml)"))) << files[0];
    EXPECT_EQ(MailComposeViewController::outboxFolder() + "/" + files[0], composer_->writtenPath());
    EXPECT_EQ(shownAlert(), "Mail Not Sent: The message was not sent: no mail transfer agent (sendmail) is installed. "
                            "It was kept in " + composer_->writtenPath() + ".");

    std::string text;
    ASSERT_TRUE(readWholeFile(composer_->writtenPath(), text));
    const auto message = mime::read(text);
    ASSERT_TRUE(message) << text;
    EXPECT_EQ(message->headers.at("From"), "sketcher@example.org");
    EXPECT_EQ(message->headers.at("To"), "friend@example.org");
    EXPECT_EQ(message->headers.at("Subject"), "Sketch for you!");
    EXPECT_TRUE(std::regex_match(message->headers.at("Date"),
                                 std::regex(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d \+0000)")))
        << message->headers.at("Date");
    ASSERT_EQ(message->parts.size(), 2u);
    EXPECT_EQ(message->parts[0].headers.at("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(message->parts[0].body.find("<img"), std::string::npos);
    EXPECT_EQ(message->parts[1].headers.at("Content-Type"), "image/png; name=\"Grafona.png\"");
    EXPECT_EQ(message->parts[1].body, std::string(png_.begin(), png_.end()));
}

TEST_F(MailComposeViewControllerTest, AMessageInTheOutboxGetsTheModeOfTheUsersUmask)
{
    composeSketchMail();
    const mode_t saved = ::umask(022);
    composer_->send();
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat(composer_->writtenPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(MailComposeViewControllerTest, SaveAndCancel)
{
    composer_->setSubject("Grafona! Feedback");
    composer_->setToRecipients({"support@example.org"});
    composer_->setMessageBody("Hi Ostrevan developers,", false);
    composer_->saveDraft();
    composer_->cancel();

    EXPECT_EQ(delegate_.results, (std::vector<MailComposeResult>{MailComposeResult::Saved, MailComposeResult::Cancelled}));
    EXPECT_EQ(filesIn(MailComposeViewController::draftsFolder()).size(), 1u);
    EXPECT_TRUE(filesIn(MailComposeViewController::outboxFolder()).empty());
}

// The agent reads the recipients from the message; nothing the user typed becomes an argument.
TEST_F(MailComposeViewControllerTest, TheMailTransferAgentGetsWhatTheUserTyped)
{
    installSendmail(0);
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    EXPECT_EQ(composer_->toField()->text(), "friend@example.org");
    EXPECT_EQ(composer_->subjectField()->text(), "Sketch for you!");
    EXPECT_EQ(composer_->bodyView()->text(), composer_->message().body);
    composer_->toField()->setText(" -oQ/tmp/x@example.org ; second@example.org,");
    composer_->subjectField()->setText("Caf\xc3\xa9 sketch");
    composer_->bodyView()->setText("<html>Look!</html>");
    composer_->send();

    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(composer_->writtenPath(), "");
    EXPECT_TRUE(filesIn(MailComposeViewController::outboxFolder()).empty());
    EXPECT_EQ(shownAlert(), "");
    EXPECT_EQ(data_.read("sendmail-arguments"), "-t\n-oi\n");
    const std::string input = data_.read("sendmail-input");
    EXPECT_EQ(input.find('\r'), std::string::npos) << "handed over with LF line ends";
    const auto message = mime::read(std::regex_replace(input, std::regex("\n"), "\r\n"));
    ASSERT_TRUE(message) << input;
    EXPECT_EQ(message->headers.at("To"), "-oQ/tmp/x@example.org, second@example.org");
    EXPECT_EQ(mime::decodeEncodedWords(message->headers.at("Subject")), "Caf\xc3\xa9 sketch");
    ASSERT_EQ(message->parts.size(), 2u);
    EXPECT_EQ(message->parts[0].body, "<html>Look!</html>");
}

TEST_F(MailComposeViewControllerTest, AnAgentThatRefusesLeavesTheMessageInTheOutbox)
{
    installSendmail(75);
    CaptureLog log;
    composeSketchMail();
    composer_->send();

    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Failed});
    ASSERT_TRUE(delegate_.error);
    EXPECT_EQ(delegate_.error->code, MailComposeViewController::kDeliveryFailed);
    EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), 1u);
    EXPECT_NE(shownAlert().find("exit status 75"), std::string::npos) << shownAlert();
    EXPECT_NE(shownAlert().find(composer_->writtenPath()), std::string::npos) << shownAlert();
}

// Refused fields end nothing: the screen stays, an alert says what to fix, nothing leaves.
TEST_F(MailComposeViewControllerTest, SendRefusesMissingOrBadRecipientsAndMultiLineSubjects)
{
    installSendmail(0);
    struct Case {
        const char* to;
        const char* subject;
        const char* message;
    };
    const Case cases[] = {
        {"", "Hi", "Enter the address to send the message to in the To field."},
        {" , ;", "Hi", "Enter the address to send the message to in the To field."},
        {"friend", "Hi", "\"friend\" is not an e-mail address."},
        {"friend@example.org, Bob <bob@example.org>", "Hi", "\"Bob <bob@example.org>\" is not an e-mail address."},
        {"friend@example.org\r\nBcc: victim@example.org", "Hi", "is not an e-mail address."},
        {"friend@example.org", "Hi\r\nBcc: victim@example.org", "The subject must be one line."},
        {"friend@example.org", "Hi\nthere", "The subject must be one line."},
    };
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        PresentationRegistry::shared().clear();
        composer_->toField()->setText(c.to);
        composer_->subjectField()->setText(c.subject);
        composer_->send();
        EXPECT_EQ(shownAlert().rfind("Cannot Send Mail: ", 0), 0u) << shownAlert();
        EXPECT_NE(shownAlert().find(c.message), std::string::npos) << shownAlert();
    }
    EXPECT_TRUE(delegate_.results.empty());
    EXPECT_FALSE(std::filesystem::exists(data_.file("sendmail-input")));
    EXPECT_TRUE(filesIn(MailComposeViewController::outboxFolder()).empty());
}

TEST_F(MailComposeViewControllerTest, AMessageThatCannotBeKeptFailsAndSaysSo)
{
    CaptureLog log;
    composeSketchMail();
    data_.write("Mail/Outbox", "a file where the outbox should be");
    composer_->send();
    ASSERT_TRUE(delegate_.error);
    EXPECT_EQ(delegate_.error->code, MailComposeViewController::kWriteFailed);
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Failed});
    EXPECT_EQ(composer_->writtenPath(), "");
    EXPECT_EQ(shownAlert().rfind("Mail Not Sent: ", 0), 0u) << shownAlert();
}

TEST_F(MailComposeViewControllerTest, NoComposerWhenMailCannotBeSent)
{
    MailComposeViewController::setCanSendMail(false);
    EXPECT_FALSE(MailComposeViewController::mailComposeViewController());
    MailComposeViewController::setCanSendMail(true);
    EXPECT_TRUE(MailComposeViewController::mailComposeViewController());
}

// The screen's bar: Cancel at the left end, the subject, Send at the right end.
TEST_F(MailComposeViewControllerTest, TheScreensButtonsCancelAndSend)
{
    composeSketchMail();
    const auto tap = [&](const std::string& title) {
        View* bar = composer_->view()->subviews().at(0).get();
        for (const LMRef<View>& item : bar->subviews()) {
            if (auto* button = dynamic_cast<Button*>(item.get()); button && button->currentTitle() == title)
                return button->sendActionsForControlEvents(kControlEventTouchUpInside);
        }
        ADD_FAILURE() << "no button " << title;
    };
    tap("Cancel");
    tap("Send");
    EXPECT_EQ(delegate_.results, (std::vector<MailComposeResult>{MailComposeResult::Cancelled, MailComposeResult::Saved}));
    EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), 1u);
}

} // namespace
