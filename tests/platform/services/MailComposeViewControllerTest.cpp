#include "services/MailComposeViewController.h"
#include "services/MailSender.h"
#include "services/MailTransport.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PresentationRegistry.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "MimeReader.h"
#include "TestSupport.h"
#include "foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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
        startOver();
        ASSERT_TRUE(composer_);
    }

    // A new composer, nothing shown, heard or kept yet: the next case of a table. The last one
    // no longer answers here, so that nothing it does late lands in the next case.
    void startOver()
    {
        if (composer_)
            composer_->setMailComposeDelegate(nullptr);
        composer_ = MailComposeViewController::mailComposeViewController();
        composer_->setMailComposeDelegate(&delegate_);
        delegate_.results.clear();
        PresentationRegistry::shared().clear();
        std::filesystem::remove_all(data_.file("Mail"));
    }

    void TearDown() override
    {
        // A delivery still running (the test failed) answers no later test.
        if (composer_)
            composer_->setMailComposeDelegate(nullptr);
        MailTransport::setSystemFolders({"/usr/sbin", "/usr/lib"});
        MailSender::setTimeLimits(MailSender::kAgentTimeLimitSeconds, MailSender::kExitGraceSeconds);
        PresentationRegistry::shared().clear();
    }

    // A sendmail first in PATH that records its arguments and its input, then exits with `status`.
    void installSendmail(int status)
    {
        installSendmailScript("printf '%s\\n' \"$@\" > '" + data_.file("sendmail-arguments") + "'\ncat > '" +
                              data_.file("sendmail-input") + "'\nexit " + std::to_string(status));
    }

    void installSendmailScript(const std::string& script)
    {
        data_.writeExecutable("bin/sendmail", "#!/bin/sh\nPATH=/usr/bin:/bin\n" + script + "\n");
    }

    // The message the agent read, with the CRLF line ends of a message again.
    std::optional<mime::Message> messageTheAgentRead() const
    {
        return mime::read(std::regex_replace(data_.read("sendmail-input"), std::regex("\n"), "\r\n"));
    }

    // The delegate heard Failed with the delivery error, and the message waits in the outbox.
    void expectDeliveryFailedAndKept()
    {
        EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Failed});
        ASSERT_TRUE(delegate_.error);
        EXPECT_EQ(delegate_.error->code, MailComposeViewController::kDeliveryFailed);
        EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), 1u);
    }

    // Send, as the user does, and the main run loop turned until the delivery ended. False when it
    // never ended: the test stops there, before a next case could hear it.
    [[nodiscard]] bool sendAndWait()
    {
        composer_->send();
        return pumpMainUntil([&] { return !composer_->isSending(); });
    }

    // Bytes of an attachment that makes the message more than the channel to the agent (a local
    // socket) holds, so that handing it over finishes only when the agent reads: twice what such a
    // socket takes before a write must wait.
    static size_t moreThanTheChannelHolds()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            ADD_FAILURE() << "no socket pair: " << std::strerror(errno);
            return 0;
        }
        const std::vector<char> chunk(64 << 10);
        size_t held = 0;
        for (ssize_t sent; (sent = ::send(ends[0], chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0;)
            held += static_cast<size_t>(sent);
        ::close(ends[0]);
        ::close(ends[1]);
        return 2 * held;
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
    ASSERT_TRUE(sendAndWait());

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
    const bool ended = sendAndWait();
    ::umask(saved);
    ASSERT_TRUE(ended);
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

// Cancel on a message the user edited asks first; each answer does what it says.
TEST_F(MailComposeViewControllerTest, CancelAsksWhetherToKeepAnEditedMessageAsADraft)
{
    struct Case {
        const char* answer;
        const char* to;
        std::vector<MailComposeResult> results;
        size_t drafts;
    };
    const Case cases[] = {
        {MailComposeViewController::kKeepEditing, "friend@example.org", {}, 0},
        {MailComposeViewController::kDeleteDraft, "friend@example.org", {MailComposeResult::Cancelled}, 0},
        {MailComposeViewController::kSaveDraft, "friend@example.org", {MailComposeResult::Saved}, 1},
        // The screen stays with what was typed, and says what to fix.
        {MailComposeViewController::kSaveDraft, "frie", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.to);
        startOver();
        composeSketchMail();
        ASSERT_TRUE(composer_->view());
        composer_->toField()->setText(c.to);
        composer_->subjectField()->setText("Edited subject");
        composer_->cancel();
        PendingPresentation* question = PresentationRegistry::shared().top();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->presentationTitle(), "Save this message as a draft?");
        const std::vector<std::string> buttons = question->buttonTitles();
        const auto answer = std::find(buttons.begin(), buttons.end(), c.answer);
        ASSERT_NE(answer, buttons.end());
        EXPECT_TRUE(delegate_.results.empty()) << "finished before the answer";
        question->answer(static_cast<size_t>(answer - buttons.begin()));
        EXPECT_EQ(delegate_.results, c.results);
        const std::vector<std::string> drafts = filesIn(MailComposeViewController::draftsFolder());
        ASSERT_EQ(drafts.size(), c.drafts);
        if (c.drafts) {
            EXPECT_NE(data_.read("Mail/Drafts/" + drafts[0]).find("\r\nSubject: Edited subject\r\n"), std::string::npos);
        }
        EXPECT_EQ(shownAlert().rfind("Cannot Save Draft: \"frie\" is not an e-mail address.", 0) == 0,
                  std::string(c.to) == "frie")
            << shownAlert();
    }

    // Unedited, or edited back: no question.
    startOver();
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    const std::string shown = composer_->bodyView()->text();
    composer_->bodyView()->setText("changed");
    composer_->bodyView()->setText(shown);
    composer_->cancel();
    EXPECT_EQ(shownAlert(), "");
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Cancelled});
}

// The question can outlive the screen (its presenter let the screen go): its answer then reaches
// no freed screen.
TEST_F(MailComposeViewControllerTest, TheDraftQuestionForgetsAScreenThatWentAway)
{
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    composer_->subjectField()->setText("Edited subject");
    composer_->cancel();
    LMRef<AlertView> question(dynamic_cast<AlertView*>(PresentationRegistry::shared().top()));
    ASSERT_TRUE(question);
    ASSERT_NE(question->delegate(), nullptr);
    composer_ = nullptr;
    EXPECT_EQ(question->delegate(), nullptr);
    const std::vector<std::string> buttons = question->buttonTitles();
    const auto save = std::find(buttons.begin(), buttons.end(), MailComposeViewController::kSaveDraft);
    ASSERT_NE(save, buttons.end());
    question->answer(static_cast<size_t>(save - buttons.begin()));
    EXPECT_TRUE(delegate_.results.empty());
    EXPECT_TRUE(filesIn(MailComposeViewController::draftsFolder()).empty());
}

// The agent reads the recipients from the message; nothing the user typed becomes an argument.
TEST_F(MailComposeViewControllerTest, TheMailTransferAgentGetsWhatTheUserTyped)
{
    installSendmail(0);
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    EXPECT_EQ(composer_->toField()->text(), "friend@example.org");
    EXPECT_EQ(composer_->subjectField()->text(), "Sketch for you!");
    EXPECT_EQ(composer_->bodyView()->text(),
              "Here's a sketch I created with the Grafona! (https://grafona.example) app by Ostrevan for iPhone:\n");
    composer_->toField()->setText(" -oQ/tmp/x@example.org ; Alice Example <alice@example.org>,");
    composer_->subjectField()->setText("Caf\xc3\xa9 sketch");
    composer_->bodyView()->setText("Look! <b>Tom & Jerry</b>");
    ASSERT_TRUE(sendAndWait());

    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(composer_->writtenPath(), "");
    EXPECT_TRUE(filesIn(MailComposeViewController::outboxFolder()).empty());
    EXPECT_EQ(shownAlert(), "");
    EXPECT_EQ(data_.read("sendmail-arguments"), "-t\n-oi\n");
    const std::string input = data_.read("sendmail-input");
    EXPECT_EQ(input.find('\r'), std::string::npos) << "handed over with LF line ends";
    const auto message = messageTheAgentRead();
    ASSERT_TRUE(message) << input;
    EXPECT_EQ(message->headers.at("To"), "-oQ/tmp/x@example.org, Alice Example <alice@example.org>");
    EXPECT_EQ(mime::decodeEncodedWords(message->headers.at("Subject")), "Caf\xc3\xa9 sketch");
    ASSERT_EQ(message->parts.size(), 2u);
    EXPECT_EQ(message->parts[0].body, "<html>Look! &lt;b&gt;Tom &amp; Jerry&lt;/b&gt;</html>");
}

// The message field shows HTML as text, which cannot say everything HTML can: untouched, the
// message goes as it was set.
TEST_F(MailComposeViewControllerTest, AnUntouchedHTMLMessageGoesAsItWasSet)
{
    installSendmail(0);
    composeSketchMail();
    const std::string html = "<html><p style=\"color: red\">Hi <b>there</b></p>\n<img src=\"cid:x\"></html>";
    composer_->setMessageBody(html, true);
    ASSERT_TRUE(composer_->view());
    EXPECT_EQ(composer_->bodyView()->text(), "Hi there ");
    ASSERT_TRUE(sendAndWait());
    const auto message = messageTheAgentRead();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->parts.at(0).body, html);
}

TEST_F(MailComposeViewControllerTest, AnAgentThatRefusesLeavesTheMessageInTheOutbox)
{
    installSendmail(75);
    CaptureLog log;
    composeSketchMail();
    ASSERT_TRUE(sendAndWait());

    expectDeliveryFailedAndKept();
    EXPECT_NE(shownAlert().find("exit status 75"), std::string::npos) << shownAlert();
    EXPECT_NE(shownAlert().find(composer_->writtenPath()), std::string::npos) << shownAlert();
}

// An agent that exits 0 without reading the whole message, or that a signal ends, did not take
// it: Failed, and the message is kept.
TEST_F(MailComposeViewControllerTest, AnAgentThatDidNotTakeTheWholeMessageFailsAndTheMessageIsKept)
{
    struct Case {
        const char* name;
        const char* script;
        size_t attachmentBytes;
        const char* reason;
    };
    const size_t large = moreThanTheChannelHolds();
    const Case cases[] = {
        {"exits 0 after reading a little", "head -c 100 > /dev/null\nexit 0", large,
         "the mail transfer agent did not read the whole message"},
        {"exits 0 without reading", "exit 0", 10, "the mail transfer agent did not read the whole message"},
        {"killed by a signal", "cat > /dev/null\nkill -KILL $$", large,
         "the mail transfer agent was ended by signal SIGKILL (Killed)"},
        {"terminated before reading", "kill -TERM $$", large,
         "the mail transfer agent was ended by signal SIGTERM (Terminated)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installSendmailScript(c.script);
        startOver();
        composeSketchMail();
        composer_->addAttachmentData(std::vector<uint8_t>(c.attachmentBytes, 'x'), "application/octet-stream", "big.bin");

        CaptureLog log;
        ASSERT_TRUE(sendAndWait());
        expectDeliveryFailedAndKept();
        EXPECT_EQ(shownAlert(), "Mail Not Sent: The message was not sent: " + std::string(c.reason) + ". It was kept in " +
                                    composer_->writtenPath() + ".");
    }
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
        {"friend@example.org, Bob bob@example.org>", "Hi", "\"Bob bob@example.org>\" is not an e-mail address."},
        {"friend@example.org\r\nBcc: victim@example.org", "Hi", "is not an e-mail address."},
        {"Bob\r\nBcc: victim@example.org <bob@example.org>", "Hi", "is not an e-mail address."},
        {"friend@example.org", "Hi\r\nBcc: victim@example.org", "The subject must be one line."},
        {"friend@example.org", "Hi\nthere", "The subject must be one line."},
        {"friend@example.org", "Hi\rthere", "The subject must be one line."},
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
    ASSERT_TRUE(sendAndWait());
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
    ASSERT_TRUE(pumpMainUntil([&] { return !composer_->isSending(); }));
    EXPECT_EQ(delegate_.results, (std::vector<MailComposeResult>{MailComposeResult::Cancelled, MailComposeResult::Saved}));
    EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), 1u);
}

// The agent takes its time: the main run loop keeps turning, the screen says it is sending and
// takes no second send, and the answer arrives on the loop afterwards.
TEST_F(MailComposeViewControllerTest, TheMainLoopKeepsTurningWhileTheAgentWorks)
{
    // Waits for the test's go. A delivery that blocked the main thread would end only when the agent
    // is stopped at its time limit, and fail the test then.
    installSendmailScript("echo run >> '" + data_.file("runs") + "'\nwhile [ ! -e '" + data_.file("go") +
                          "' ]; do sleep 0.02; done\ncat > '" + data_.file("sendmail-input") + "'");
    composeSketchMail();
    ASSERT_TRUE(composer_->view());
    const auto bar = [&](const std::string& what) -> std::string {
        for (const LMRef<View>& item : composer_->view()->subviews().at(0)->subviews()) {
            if (auto* label = dynamic_cast<Label*>(item.get()); label && what == "title")
                return label->text();
            if (auto* button = dynamic_cast<Button*>(item.get()); button && button->currentTitle() == what)
                return button->isEnabled() ? "enabled" : "disabled";
        }
        return "missing";
    };
    int ticks = 0;
    LMRef<Timer> ticker = RunLoop::main()->scheduleTimer(0.01, true, [&](Timer&) { ++ticks; });

    composer_->send();
    EXPECT_TRUE(composer_->isSending());
    EXPECT_EQ(bar("title"), "Sending\xe2\x80\xa6");
    EXPECT_EQ(bar("Send"), "disabled");
    EXPECT_EQ(bar("Cancel"), "disabled");
    EXPECT_TRUE(pumpMainUntil([&] { return ticks >= 5 && std::filesystem::exists(data_.file("runs")); }));
    composer_->send();
    composer_->cancel();
    EXPECT_TRUE(delegate_.results.empty()) << "finished before the agent answered";

    data_.write("go", "");
    ASSERT_TRUE(pumpMainUntil([&] { return !composer_->isSending(); }));
    ticker->invalidate();
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(data_.read("runs"), "run\n") << "one delivery";
    EXPECT_NE(data_.read("sendmail-input").find("Subject: Sketch for you!"), std::string::npos);
    EXPECT_EQ(bar("title"), "Sketch for you!");
    EXPECT_EQ(bar("Send"), "enabled");
    EXPECT_EQ(bar("Cancel"), "enabled");
}

// An agent that never finishes is stopped at the limit, with what it started, and the message is
// kept, also when the agent never reads it (a message larger than the channel holds).
TEST_F(MailComposeViewControllerTest, AHungAgentIsStoppedAtTheLimitAndTheMessageKept)
{
    struct Case {
        const char* name;
        const char* script;
        size_t attachmentBytes;
    };
    const Case cases[] = {
        {"reads, then hangs", "cat > /dev/null\nsleep 30", 10},
        {"never reads", "exec sleep 30", moreThanTheChannelHolds()},
    };
    MailSender::setTimeLimits(0.3, MailSender::kExitGraceSeconds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installSendmailScript(std::string("echo $$ > '") + data_.file("agent-pid") + "'\n" + c.script);
        startOver();
        composeSketchMail();
        composer_->addAttachmentData(std::vector<uint8_t>(c.attachmentBytes, 'x'), "application/octet-stream", "big.bin");

        CaptureLog log;
        ASSERT_TRUE(sendAndWait());
        expectDeliveryFailedAndKept();
        EXPECT_EQ(shownAlert(), "Mail Not Sent: The message was not sent: the mail transfer agent did not finish in time "
                                "and was stopped. It was kept in " + composer_->writtenPath() + ".");
        std::string kept;
        ASSERT_TRUE(readWholeFile(composer_->writtenPath(), kept));
        EXPECT_NE(kept.find("big.bin"), std::string::npos);
        const pid_t agent = std::stoi(data_.read("agent-pid"));
        EXPECT_TRUE(pumpMainUntil([&] { return ::kill(-agent, 0) != 0; })) << "the agent's processes still run";
    }
}

// The program ends while an agent works: the agent gets a short grace, then it is stopped and the
// message kept; the exit waits for nothing longer.
TEST_F(MailComposeViewControllerTest, AnExitDuringDeliveryLosesNothing)
{
    struct Case {
        const char* name;
        const char* script;
        std::chrono::seconds grace;
        bool taken;
    };
    // A grace that any honest agent fits in, and a short one the hung agent then sits out.
    const Case cases[] = {
        {"the agent takes it within the grace", "sleep 0.2\ncat > '{sent}'", kHangLimit, true},
        {"the agent hangs", "exec sleep 30", std::chrono::seconds(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(MailComposeViewController::outboxFolder());
        std::filesystem::remove(data_.file("sent"));
        std::string script = c.script;
        if (const size_t at = script.find("{sent}"); at != std::string::npos)
            script.replace(at, 6, data_.file("sent"));
        installSendmailScript(script);
        composeSketchMail();
        const std::optional<int> exitCode = exitCodeWithin(c.grace + kHangLimit, [&]() -> int {
            MailSender::setTimeLimits(MailSender::kAgentTimeLimitSeconds, static_cast<double>(c.grace.count()));
            composer_->send();
            std::exit(composer_->isSending() ? 0 : 1);
        });
        EXPECT_EQ(exitCode, 0) << "the exit hung or failed";
        EXPECT_EQ(std::filesystem::exists(data_.file("sent")), c.taken);
        EXPECT_EQ(filesIn(MailComposeViewController::outboxFolder()).size(), c.taken ? 0u : 1u);
    }
}

} // namespace
