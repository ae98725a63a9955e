#include "MimeReader.h"
#include "ScopedEnvironment.h"
#include "SyntheticInput.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "XServer.h"

#include "foundation/DeviceProfile.h"
#include "foundation/RunLoop.h"
#include "services/MailComposeViewController.h"
#include "services/MailTransport.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/PresentationRegistry.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

// The leak checker is off for this whole program (see SDLDisplayTest).

namespace {

const Size kCanvas = DeviceProfile::current().screenBounds().size;

void click(const View& view)
{
    const Rect frame = view.convertRectToView(view.bounds(), nullptr);
    synthetic::click({RectGetMidX(frame), RectGetMidY(frame)});
}

using synthetic::type;

// Which rows of `rect` (window points from the top-left) hold dark text, one flag a row.
std::vector<bool> inkRows(const FrameImage& shot, const Rect& rect)
{
    std::vector<bool> rows(static_cast<size_t>(rect.size.height));
    for (size_t row = 0; row < rows.size(); ++row) {
        const int y = static_cast<int>(rect.origin.y) + static_cast<int>(row);
        for (int x = static_cast<int>(rect.origin.x); x < static_cast<int>(RectGetMaxX(rect)) && !rows[row]; ++x) {
            const FrameImage::Pixel p = shot.pixel(x, shot.height - 1 - y);
            rows[row] = p.r + p.g + p.b < 3 * 100;
        }
    }
    return rows;
}

class Finished final : public MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                        const std::optional<PlatformError>&) override
    {
        results.push_back(result);
    }
    std::vector<MailComposeResult> results;
};

// The composer full-screen in a window, a sendmail of the test's own first in PATH.
class MailComposerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::unavailableReason().empty())
            GTEST_SKIP() << XServer::unavailableReason();
        display_ = SDLDisplay::open("mail", kCanvas, 1);
        if (!display_)
            GTEST_SKIP() << "no window on display " << std::getenv("DISPLAY");
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("PATH", data_.file("bin").c_str());
        data_.writeExecutable("bin/sendmail", "#!/bin/sh\n/bin/cat > '" + data_.file("sent") + "'\n");
        MailTransport::setSystemFolders({});

        window_ = Window::windowWithFrame({PointZero, kCanvas});
        root_ = ViewController::viewController();
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
        display_->setRootWindow(window_.get());
        composer_ = MailComposeViewController::mailComposeViewController();
        composer_->setMailComposeDelegate(&finished_);
        composer_->setSubject("Grafona! Feedback");
        composer_->setMessageBody("Hi Ostrevan developers,", false);
        root_->presentViewController(composer_.get(), false);
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.05);
        window_->layoutIfNeeded();
        display_->update();
    }

    void TearDown() override
    {
        MailTransport::setSystemFolders({"/usr/sbin", "/usr/lib"});
        PresentationRegistry::shared().clear();
    }

    Button* sendButton() const
    {
        for (const LMRef<View>& item : composer_->view()->subviews().at(0)->subviews())
            if (auto* button = dynamic_cast<Button*>(item.get()); button && button->currentTitle() == "Send")
                return button;
        return nullptr;
    }

    TempFolder data_;
    ScopedEnvironment environment_;
    LMRef<SDLDisplay> display_;
    LMRef<Window> window_;
    LMRef<ViewController> root_;
    LMRef<MailComposeViewController> composer_;
    Finished finished_;
};

// The body is a text view: its lines wrap from its top down, and past its height the lines being
// typed stay in view.
TEST_F(MailComposerWindowTest, TheBodyShowsItsLinesFromTheTopAndKeepsTheTypedEndInView)
{
    TextView* body = composer_->bodyView();
    const Rect box = body->convertRectToView(body->bounds(), nullptr);
    const double line = body->font()->lineHeight();
    click(*body);
    display_->pumpEvents();
    ASSERT_TRUE(body->isEditing());
    for (const char* words : {" this sentence is", " long enough", " to wrap"})
        type(words);
    synthetic::pressKey(SDLK_RETURN);
    type("below");
    display_->pumpEvents();
    display_->update();
    std::vector<bool> rows = inkRows(display_->screenshot(), box);
    const auto inkIn = [&](double from, double to) {
        return std::find(rows.begin() + static_cast<long>(from), rows.begin() + static_cast<long>(to), true) !=
               rows.begin() + static_cast<long>(to);
    };
    EXPECT_TRUE(inkIn(0, line)) << "the first line at the top";
    EXPECT_TRUE(inkIn(2 * line, 4 * line)) << "the wrapped and the typed lines below it";
    EXPECT_FALSE(inkIn(box.size.height / 2, box.size.height)) << "nothing in the middle or below";

    for (int i = 0; i < 40; ++i) {
        synthetic::pressKey(SDLK_RETURN);
        type("more");
    }
    display_->pumpEvents();
    display_->update();
    rows = inkRows(display_->screenshot(), box);
    EXPECT_TRUE(inkIn(box.size.height - 2 * line, box.size.height)) << "the last line typed, at the bottom";

    // An alert on screen is modal: what is typed meanwhile does not reach the body under it.
    const std::string typed = body->text();
    AlertView::alertView("Mail Not Sent", "", nullptr, "OK")->show();
    type("lost");
    synthetic::pressKey(SDLK_RETURN);
    display_->pumpEvents();
    EXPECT_EQ(body->text(), typed);
    body->resignFirstResponder();
}

TEST_F(MailComposerWindowTest, ARecipientTypedIntoTheWindowReceivesTheMessage)
{
    ASSERT_NE(sendButton(), nullptr);
    click(*sendButton());
    display_->pumpEvents();
    EXPECT_TRUE(finished_.results.empty()) << "no recipient yet";
    ASSERT_TRUE(PresentationRegistry::shared().top());
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationTitle(), "Cannot Send Mail");
    PresentationRegistry::shared().clear();

    click(*composer_->toField());
    display_->pumpEvents();
    ASSERT_TRUE(composer_->toField()->isEditing());
    type("friend@example.org");
    display_->pumpEvents();
    composer_->toField()->resignFirstResponder();
    click(*sendButton());
    display_->pumpEvents();
    ASSERT_TRUE(pumpMainUntil([&] { return !finished_.results.empty(); }));

    EXPECT_EQ(finished_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    const std::string sent = data_.read("sent");
    EXPECT_NE(sent.find("\nTo: friend@example.org\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\nSubject: Grafona! Feedback\n"), std::string::npos) << sent;
}

// The agent takes its time: the window's own tick keeps taking input while the screen says it is
// sending, the fields take none (it would not go with the message), and the answer arrives
// afterwards.
TEST_F(MailComposerWindowTest, TheWindowTakesInputWhileTheAgentWorksButTheFieldsDoNot)
{
    // Waits for the test's go, or 5 s: a delivery that blocks the main thread then fails the test.
    data_.write("bin/sendmail", "#!/bin/sh\ni=0\nwhile [ ! -e '" + data_.file("go") +
                                    "' ] && [ $i -lt 250 ]; do /bin/sleep 0.02; i=$((i+1)); done\n/bin/cat > '" +
                                    data_.file("sent") + "'\n");
    composer_->setToRecipients({"friend@example.org"});
    display_->attachToRunLoop(*RunLoop::main());
    TextField* subject = composer_->subjectField();
    click(*subject);
    ASSERT_TRUE(pumpMainUntil([&] { return subject->isEditing(); }));
    ASSERT_NE(sendButton(), nullptr);
    click(*sendButton());
    ASSERT_TRUE(pumpMainUntil([&] { return composer_->isSending(); }));

    // Typed on in the field being edited, then after a click into it and into the message.
    type(" lost");
    click(*subject);
    type(" lost");
    click(*composer_->bodyView());
    type(" lost");
    // A field of the test's own, on the attachments' row, still takes a click.
    const Rect below = subject->frame();
    LMRef<TextField> note = TextField::textFieldWithFrame(
        RectMake(below.origin.x, RectGetMaxY(below) + 6, below.size.width, below.size.height));
    composer_->view()->addSubview(note.get());
    click(*note);
    EXPECT_TRUE(pumpMainUntil([&] { return note->isEditing(); })) << "the window took no input";
    EXPECT_FALSE(std::filesystem::exists(data_.file("sent"))) << "the window waited for the agent";
    EXPECT_TRUE(finished_.results.empty());
    EXPECT_EQ(subject->text(), "Grafona! Feedback");
    EXPECT_EQ(composer_->bodyView()->text(), "Hi Ostrevan developers,");
    note->resignFirstResponder();

    data_.write("go", "");
    ASSERT_TRUE(pumpMainUntil([&] { return !finished_.results.empty(); }));
    EXPECT_EQ(finished_.results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_NE(data_.read("sent").find("\nTo: friend@example.org\n"), std::string::npos);
    click(*subject);
    EXPECT_TRUE(pumpMainUntil([&] { return subject->isEditing(); })) << "editable again";
    subject->resignFirstResponder();
}

// Escape is the Cancel button: an untouched message goes at once, an edited one asks first, and
// Escape on that question keeps the screen as it is.
TEST_F(MailComposerWindowTest, EscapeActsAsCancel)
{
    synthetic::pressKey(SDLK_ESCAPE);
    display_->pumpEvents();
    EXPECT_EQ(finished_.results, std::vector<MailComposeResult>{MailComposeResult::Cancelled});
    EXPECT_EQ(PresentationRegistry::shared().top(), nullptr);

    finished_.results.clear();
    click(*composer_->subjectField());
    display_->pumpEvents();
    ASSERT_TRUE(composer_->subjectField()->isEditing());
    type(" edited");
    synthetic::pressKey(SDLK_ESCAPE);
    display_->pumpEvents();
    PendingPresentation* question = PresentationRegistry::shared().top();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->presentationTitle(), MailComposeViewController::kDraftQuestion);
    synthetic::pressKey(SDLK_ESCAPE);
    display_->pumpEvents();
    EXPECT_EQ(PresentationRegistry::shared().top(), nullptr);
    EXPECT_TRUE(finished_.results.empty()) << "the question's Escape keeps editing";
    EXPECT_EQ(composer_->subjectField()->text(), "Grafona! Feedback edited");
    composer_->subjectField()->resignFirstResponder();
}

// The message field shows an HTML message as text; what the user types there is sent as text.
TEST_F(MailComposerWindowTest, AnHTMLMessageShowsAsTextAndWhatIsTypedIsSentAsText)
{
    composer_->setToRecipients({"friend@example.org"});
    composer_->setMessageBody("<html>Here's a sketch I created with the <a href=\"https://grafona.example\">Grafona!</a> "
                              "app by Ostrevan for iPhone:<br/></html>",
                              true);
    TextView* body = composer_->bodyView();
    EXPECT_EQ(body->text(),
              "Here's a sketch I created with the Grafona! (https://grafona.example) app by Ostrevan for iPhone:\n");
    click(*body);
    display_->pumpEvents();
    ASSERT_TRUE(body->isEditing());
    type("Tom & Jerry <3");
    display_->pumpEvents();
    body->resignFirstResponder();
    click(*sendButton());
    display_->pumpEvents();
    ASSERT_TRUE(pumpMainUntil([&] { return !finished_.results.empty(); }));

    const std::string sent = data_.read("sent");
    const auto message = mime::read(std::regex_replace(sent, std::regex("\n"), "\r\n"));
    ASSERT_TRUE(message) << sent;
    ASSERT_FALSE(message->parts.empty());
    EXPECT_EQ(message->parts[0].body, "<html>Here's a sketch I created with the <a href=\"https://grafona.example\">"
                                      "Grafona!</a> app by Ostrevan for iPhone:<br/>Tom &amp; Jerry &lt;3</html>");
}

} // namespace
