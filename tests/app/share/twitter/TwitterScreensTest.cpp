// The sign-in form and the compose screen driven as a user would: fields, counter, buttons, and
// the alerts that end a post.
#include "TwitterFixture.h"

#include "share/twitter/TwitterViewController.h"
#include "share/twitter/TwitterViewSecondController.h"

#include "ui/NavigationController.h"

namespace {

using Compose = TwitterViewSecondController;

LMRef<Image> plainPicture(int width, int height)
{
    return Image::imageWithPixels(width, height, 8, 32, static_cast<size_t>(width) * 4, ColorModel::RGB,
                                  kImageAlphaNoneSkipLast,
                                  std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, 0x80));
}

void type(TextInputView& input, const std::string& text)
{
    ASSERT_TRUE(input.becomeFirstResponder());
    ASSERT_TRUE(input.insertText(text));
}

TEST(TwitterCounterTest, StartsAt86LessTheTextThenCountsFrom81)
{
    EXPECT_EQ(Compose::initialRemaining("Enter tweet"), 75);
    EXPECT_EQ(Compose::initialRemaining(std::string(90, 'x')), 0) << "never below zero before the first edit";
    EXPECT_EQ(Compose::remainingAfterEdit(""), 81);
    EXPECT_EQ(Compose::remainingAfterEdit(std::string(81, 'x')), 0);
    EXPECT_EQ(Compose::remainingAfterEdit(std::string(82, 'x')), -1);
    // The platform counts UTF-16 units: "é" is one, an emoji two.
    EXPECT_EQ(Compose::remainingAfterEdit("caf\xC3\xA9"), 77);
    EXPECT_EQ(Compose::remainingAfterEdit("\xF0\x9F\x98\x80"), 79);
}

TEST(TwitterCounterTest, EmptyOrPlaceholderPostsTheFixedText)
{
    EXPECT_EQ(Compose::tweetMessage(""), "Tweeted with #grafona for the iPhone!");
    EXPECT_EQ(Compose::tweetMessage("Enter tweet"), "Tweeted with #grafona for the iPhone!");
    EXPECT_EQ(Compose::tweetMessage("My sketch"), "My sketch - #grafona for iPhone");
}

class TwitterScreensTest : public TwitterFixture {
protected:
    void SetUp() override
    {
        parent_.snapshot = plainPicture(320, 480);
        form_ = TwitterViewController::twitterViewController(&parent_, endpoints_);
        navigation_ = NavigationController::navigationControllerWithRootViewController(form_.get());
        ASSERT_NE(form_->view(), nullptr);
    }

    // Signs in and answers the compose screen, its view loaded.
    Compose& signIn()
    {
        type(*form_->username(), "ada");
        type(*form_->password(), "pw");
        form_->loginButtonPressed();
        Compose* compose = form_->tVC2();
        EXPECT_NE(compose, nullptr);
        EXPECT_NE(compose->view(), nullptr);
        return *compose;
    }

    RecordingParent parent_;
    TwitterEndpoints endpoints_;  // nothing listens there: no test here posts
    LMRef<TwitterViewController> form_;
    LMRef<NavigationController> navigation_;
};

TEST_F(TwitterScreensTest, FormNamesItsFieldsUntilTheyHoldText)
{
    EXPECT_EQ(form_->title(), "Twitter");
    EXPECT_EQ(navigation_->title(), "Twitter");
    EXPECT_EQ(navigation_->navigationBarTintColor(), (Color{0.2, 0.8, 1.0, 1.0}));
    ASSERT_EQ(form_->tableView()->numberOfRows(), 2);
    const auto subtitle = [&](int64_t row) { return form_->tableView()->cellForRowAtIndexPath({0, row})->detailTextLabel()->text(); };
    EXPECT_EQ(subtitle(0), "Username / E-mail");
    EXPECT_EQ(subtitle(1), "Password");
    EXPECT_TRUE(form_->username()->isFirstResponder());

    type(*form_->username(), "a");
    EXPECT_EQ(subtitle(0), "");
    EXPECT_EQ(subtitle(1), "Password");
    ASSERT_TRUE(form_->username()->deleteBackward());
    EXPECT_EQ(subtitle(0), "Username / E-mail");
    type(*form_->password(), "p");
    EXPECT_EQ(subtitle(1), "");
}

TEST_F(TwitterScreensTest, SignInNeedsBothFields)
{
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"ada", ""}, {"", "pw"}}) {
        form_->username()->setText(user);
        form_->password()->setText(password);
        form_->loginButtonPressed();
        EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Problem", "Please enter a username and password."}}));
        EXPECT_EQ(form_->tVC2(), nullptr);
        EXPECT_EQ(navigation_->viewControllers().size(), 1u);
        PresentationRegistry::shared().clear();
    }
}

TEST_F(TwitterScreensTest, SignInPushesTheComposeScreenWithTheCredentials)
{
    Compose& compose = signIn();
    EXPECT_EQ(navigation_->topViewController(), &compose);
    EXPECT_EQ(compose.username(), "ada");
    EXPECT_EQ(compose.password(), "pw");
    EXPECT_EQ(compose.parent(), &parent_);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TwitterScreensTest, CancelAndHideLeaveThroughTheScene)
{
    navigation_->viewControllers()[0]->navigationItem().leftBarButtonItem->press();
    EXPECT_EQ(parent_.dismissals, 1);
    Compose& compose = signIn();
    compose.viewDidAppear(false);
    ASSERT_NE(compose.navigationItem().rightBarButtonItem, nullptr);
    EXPECT_EQ(compose.navigationItem().rightBarButtonItem->title(), "Hide");
    EXPECT_EQ(compose.navigationItem().rightBarButtonItem->style(), BarButtonItemStyle::Done);
    compose.navigationItem().rightBarButtonItem->press();
    EXPECT_EQ(parent_.dismissals, 2);
}

TEST_F(TwitterScreensTest, ComposeShowsThePictureAndCountsFromTheFirstEdit)
{
    Compose& compose = signIn();
    ASSERT_NE(compose.targetImageView(), nullptr);
    // 268 high at the picture's 320 : 480, centred on x 160: 178.67 wide from x 70.67.
    const Rect frame = compose.targetImageView()->frame();
    EXPECT_NEAR(frame.size.width, 178.667, 0.01);
    EXPECT_NEAR(frame.origin.x, 70.667, 0.01);
    EXPECT_DOUBLE_EQ(frame.origin.y, 157);
    EXPECT_DOUBLE_EQ(frame.size.height, 268);

    EXPECT_EQ(compose.tV()->text(), "Enter tweet");
    EXPECT_EQ(compose.numRemaining(), 75);
    EXPECT_EQ(compose.remainingLabel()->text(), "") << "not shown before the first edit";
    type(*compose.tV(), "Hi");
    EXPECT_EQ(compose.tV()->text(), "Hi") << "the placeholder goes when editing begins";
    EXPECT_EQ(compose.tV()->textColor(), Color::black());
    EXPECT_EQ(compose.numRemaining(), 79);
    EXPECT_EQ(compose.remainingLabel()->text(), "79");
}

TEST_F(TwitterScreensTest, WithoutAPictureTheScreenStillOpens)
{
    parent_.snapshot = nullptr;
    Compose& compose = signIn();
    EXPECT_EQ(compose.targetImageView(), nullptr);
    EXPECT_EQ(compose.numRemaining(), 75);
}

TEST_F(TwitterScreensTest, TooLongAMessageSendsNothing)
{
    Compose& compose = signIn();
    type(*compose.tV(), std::string(82, 'x'));
    ASSERT_EQ(compose.numRemaining(), -1);
    compose.tweetButtonPressed();
    EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Problem", "No characters are remaining! Please edit your tweet so it isn't so long."}}));
    EXPECT_EQ(compose.tR(), nullptr);
    EXPECT_FALSE(compose.tweetButton()->isHidden());
}

TEST_F(TwitterScreensTest, TheReplyTextDecidesTheResultAlert)
{
    Compose& compose = signIn();
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"<rsp stat=\"ok\"><mediaid>1</mediaid></rsp>", "Your image has been tweeted successfully."},
        {"<rsp stat=\"fail\"><err code=\"1001\"/></rsp>", "Problem submitting to Twitter. Please check your credentials and try again."},
        {"", "Problem submitting to Twitter. Please check your credentials and try again."},
        {"<html>proxy error</html>", "Problem submitting to Twitter. Please check your credentials and try again."},
    };
    for (const auto& [reply, message] : cases) {
        SCOPED_TRACE(reply);
        compose.testSelect(reply);
        EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Twitter", message}}));
        PresentationRegistry::shared().clear();
    }
}

// End to end over loopback HTTPS: the button makes way for the uploading notice, the posted
// message carries the tag line, and the reply's alert comes with the button back.
TEST_F(TwitterScreensTest, TweetPostsThePictureAndComesBackWithTheResult)
{
    CannedHTTPServer server = httpsServer({{200, "<rsp stat=\"ok\"><mediaid>1</mediaid></rsp>"}});
    endpoints_ = endpointsOf(server);
    form_ = TwitterViewController::twitterViewController(&parent_, endpoints_);
    navigation_ = NavigationController::navigationControllerWithRootViewController(form_.get());
    ASSERT_NE(form_->view(), nullptr);
    Compose& compose = signIn();
    type(*compose.tV(), "Look");
    compose.tweetButtonPressed();
    EXPECT_TRUE(compose.tweetButton()->isHidden());
    EXPECT_TRUE(compose.remainingLabel()->isHidden());
    EXPECT_FALSE(compose.uploadingView()->isHidden());

    pumpMainUntil([&] { return compose.uploadingView()->isHidden(); });
    EXPECT_FALSE(compose.tweetButton()->isHidden());
    EXPECT_FALSE(compose.remainingLabel()->isHidden());
    EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Twitter", "Your image has been tweeted successfully."}}));
    ASSERT_EQ(server.received().size(), 1u);
    const std::string body = server.received()[0].body;
    EXPECT_NE(body.find("Look - #grafona for iPhone"), std::string::npos);
    EXPECT_NE(body.find("\x89PNG"), std::string::npos) << "the picture goes as PNG";
}

// The screen can go while its upload is under way; the reply then reaches nothing.
TEST_F(TwitterScreensTest, ClosingDuringAnUploadLeavesNoCallIntoTheGoneScreen)
{
    CannedHTTPServer::Response slow(200, "<rsp stat=\"ok\"></rsp>");
    slow.delaySeconds = 0.2;
    CannedHTTPServer server = httpsServer({slow});
    LMRef<Compose> compose = Compose::twitterViewSecondController(&parent_, "ada", "pw", endpointsOf(server));
    ASSERT_NE(compose->view(), nullptr);
    compose->tweetButtonPressed();
    pumpMainUntil([&] { return !server.received().empty(); });
    LMRef<TwitterRequest> request(compose->tR());
    compose = nullptr;
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    pumpMainUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_FALSE(request->isRunning());
    EXPECT_TRUE(alerts().empty());
}

} // namespace
