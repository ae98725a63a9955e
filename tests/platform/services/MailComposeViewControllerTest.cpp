#include "services/MailComposeViewController.h"
#include "ui/Button.h"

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
        composer_ = MailComposeViewController::mailComposeViewController();
        ASSERT_TRUE(composer_);
        composer_->setMailComposeDelegate(&delegate_);
    }

    // The sketch mail as the share sheet composes it.
    void composeSketchMail()
    {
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

TEST_F(MailComposeViewControllerTest, SendingWritesOneMessageIntoTheOutbox)
{
    composeSketchMail();
    composer_->send();

    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_FALSE(delegate_.error);
    const std::vector<std::string> files = filesIn(MailComposeViewController::outboxFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(\d{8}-\d{6}-[0-9a-f]{16}\.eml)"))) << files[0];
    EXPECT_EQ(MailComposeViewController::outboxFolder() + "/" + files[0], composer_->writtenPath());

    std::string text;
    ASSERT_TRUE(readWholeFile(composer_->writtenPath(), text));
    const auto message = mime::read(text);
    ASSERT_TRUE(message) << text;
    EXPECT_EQ(message->headers.at("From"), "sketcher@example.org");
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

TEST_F(MailComposeViewControllerTest, FailuresAreReportedAndWriteNothing)
{
    CaptureLog log;
    composeSketchMail();
    composer_->setToRecipients({"friend@example.org\r\nBcc: victim@example.org"});
    composer_->send();
    ASSERT_TRUE(delegate_.error);
    EXPECT_EQ(delegate_.error->code, MailComposeViewController::kMessageRefused);

    composer_->setToRecipients({"friend@example.org"});
    data_.write("Mail/Outbox", "a file where the outbox should be");
    composer_->send();
    ASSERT_TRUE(delegate_.error);
    EXPECT_EQ(delegate_.error->code, MailComposeViewController::kWriteFailed);

    EXPECT_EQ(delegate_.results, (std::vector<MailComposeResult>{MailComposeResult::Failed, MailComposeResult::Failed}));
    EXPECT_EQ(composer_->writtenPath(), "");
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
    EXPECT_EQ(delegate_.results, (std::vector<MailComposeResult>{MailComposeResult::Cancelled, MailComposeResult::Sent}));
    EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), 1u);
}

} // namespace
