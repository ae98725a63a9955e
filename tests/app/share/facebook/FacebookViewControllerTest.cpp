/*
 * Tests the Facebook share screen through ScreenFixture, whose open() gives the screen while the
 * fake client_ plays sign-in, log-out and upload replies. look() boils what shows down to a Look
 * of eight flags, and tests compare it with the three named states, kSigningIn, kSignedIn and
 * kUploading. Beside the look, tests check the alert title, the requests the client was sent, and
 * the snapshots and dismissals counted by the fake parent. The last test builds the screen without
 * the fixture, on the system's own client.
 */
#include "ScreenFixture.h"

#include "TestSupport.h"

namespace {

// What shows: the preview, the upload button and its pressed twin, the three status labels,
// the small spinner turning, and whether log-out can be pressed.
struct Look {
    // The field order is the order look() fills and the k constants list positionally, so moving a
    // field means reordering all of them.
    bool preview, upload, pressed, working, uploading, ready, spinner, logout;
    friend bool operator==(const Look&, const Look&) = default;
};

// Prints every flag by name, so a failing EXPECT_EQ on two Looks shows which one differs.
std::ostream& operator<<(std::ostream& out, const Look& l)
{
    return out << "preview " << l.preview << " upload " << l.upload << " pressed " << l.pressed << " working "
               << l.working << " uploading " << l.uploading << " ready " << l.ready << " spinner " << l.spinner
               << " logout " << l.logout;
}

// Signing in shows only the working label and the spinner; signed in shows the preview, upload
// button and ready label with log-out usable; uploading swaps the button for its pressed twin and
// shows the uploading label with the spinner turning.
constexpr Look kSigningIn{false, false, false, true, false, false, true, false};
constexpr Look kSignedIn{true, true, false, false, false, true, false, true};
constexpr Look kUploading{true, false, true, false, true, false, true, true};

Look look(const FacebookViewController& s)
{
    // The spinner counts only when it is both visible and animating, so a hidden indicator that
    // still turns reads false.
    return {!s.iV()->isHidden(),
            !s.uploadButton()->isHidden(),
            !s.uploadButtonPressed()->isHidden(),
            !s.workingLabel()->isHidden(),
            !s.uploadingLabel()->isHidden(),
            !s.readyToUploadLabel()->isHidden(),
            !s.activityIndicator()->isHidden() && s.activityIndicator()->isAnimating(),
            s.logoutButton()->isEnabled()};
}

// Sends the touch-up action straight to the button, with no hit test, so it fires even on a hidden
// button.
void press(Button* button)
{
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
}

class FacebookViewControllerTest : public ScreenFixture {
protected:
    // Signed in, with the upload sent.
    void upload()
    {
        // Signing in first puts the screen in its signed-in state, so the press that follows
        // starts an upload.
        client_->logIn();
        press(screen_->uploadButton());
    }
};

TEST_F(FacebookViewControllerTest, OpeningTakesTheCanvasAndSignsInForPhotoUploads)
{
    FacebookViewController& screen = open();
    EXPECT_EQ(appIds_, std::vector<std::string>{FacebookViewController::kAppId});
    EXPECT_EQ(client_->authorizations, std::vector<std::vector<std::string>>{{"photo_upload"}});
    EXPECT_EQ(look(screen), kSigningIn);
    EXPECT_FALSE(screen.largeWhiteActivity()->isHidden());
    EXPECT_TRUE(screen.webView()->isHidden());
    ASSERT_EQ(parent_.snapshots, 1);
    ASSERT_TRUE(screen.targetImage());
    EXPECT_EQ(screen.iV()->image(), screen.targetImage());
    // The preview fills 320 points of height and keeps a 2:3 shape: 320 × 2/3 gives the 213.33
    // width.
    EXPECT_EQ(screen.iV()->center(), (Point{160, 215}));
    EXPECT_EQ(screen.iV()->frame().size, (Size{213.33, 320}));
    EXPECT_EQ(screen.iV()->superview(), screen.view());
}

TEST_F(FacebookViewControllerTest, ALoadedSignInPageShowsInPlaceOfTheWorkingLook)
{
    FacebookViewController& screen = open();
    screen.pageLoaded();
    EXPECT_FALSE(screen.webView()->isHidden());
    EXPECT_TRUE(screen.workingLabel()->isHidden());
    EXPECT_TRUE(screen.activityIndicator()->isHidden());
    EXPECT_TRUE(screen.largeWhiteActivity()->isHidden());
}

TEST_F(FacebookViewControllerTest, SigningInShowsTheCanvasReadyToUpload)
{
    FacebookViewController& screen = open();
    client_->logIn();
    EXPECT_EQ(look(screen), kSignedIn);
    EXPECT_EQ(alertTitle(), "");
}

TEST_F(FacebookViewControllerTest, TheUploadSendsThePreviewWithItsCaptionOnce)
{
    FacebookViewController& screen = open();
    upload();
    ASSERT_EQ(client_->requests.size(), 1u);
    const FakeFacebookClient::Request& request = client_->requests[0];
    EXPECT_EQ(request.methodName, "photos.upload");
    EXPECT_EQ(request.httpMethod, "POST");
    ASSERT_EQ(request.parameters.size(), 2u);
    EXPECT_EQ(std::get<std::string>(request.parameters.at("caption")), "Created with Grafona! for the iPhone");
    EXPECT_EQ(std::get<LMRef<Image>>(request.parameters.at("picture")).get(), screen.iV()->image());
    EXPECT_EQ(look(screen), kUploading);
    EXPECT_TRUE(screen.isUploading());

    // Both a second press and a direct uploadPhoto() come while isUploading() holds, and neither
    // adds a request.
    press(screen.uploadButton());
    screen.uploadPhoto();
    EXPECT_EQ(client_->requests.size(), 1u) << "one upload at a time";
}

TEST_F(FacebookViewControllerTest, OnlyAReplyNamingTheOwnerConfirmsTheUpload)
{
    using nlohmann::json;
    struct Case {
        const char* name;
        json reply;
        const char* alert;
    };
    const char* uploaded = "Image uploaded successfully.";
    const char* unconfirmed = FacebookViewController::kUnconfirmedText;
    // Accepted: an owner given as non-empty text or a whole number, or a list whose first element
    // is such an object. Rejected: a missing, null, boolean, object, empty or fractional owner, an
    // empty list, a list of text, and any reply that is not an object.
    const std::vector<Case> cases = {
        {"owner by name", json{{"pid", "55"}, {"owner", "1234"}}, uploaded},
        {"owner by number", json{{"owner", 1234}}, uploaded},
        {"a list whose first reply names the owner", json::array({json{{"owner", "1"}}, 7}), uploaded},
        {"no owner", json{{"pid", "55"}}, unconfirmed},
        {"owner null", json{{"owner", nullptr}}, unconfirmed},
        {"owner true", json{{"owner", true}}, unconfirmed},
        {"owner an object", json{{"owner", json{{"id", 1}}}}, unconfirmed},
        {"owner empty", json{{"owner", ""}}, unconfirmed},
        {"owner a fraction", json{{"owner", 12.5}}, unconfirmed},
        {"an empty list", json::array(), unconfirmed},
        {"a list of text", json::array({"owner"}), unconfirmed},
        {"text", json("owner"), unconfirmed},
        {"a number", json(200), unconfirmed},
        {"null", json(nullptr), unconfirmed},
    };
    FacebookViewController& screen = open();
    client_->logIn();
    // Every case reuses one signed-in screen: each reply must return it to kSignedIn so the next
    // press starts a fresh upload, and the registry is cleared so alertTitle() reads only this
    // case's alert.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(screen.uploadButton());
        ASSERT_TRUE(screen.isUploading());
        client_->reply(c.reply);
        EXPECT_EQ(alertTitle(), c.alert);
        EXPECT_EQ(look(screen), kSignedIn);
        EXPECT_FALSE(screen.isUploading());
        PresentationRegistry::shared().clear();
    }
    // One request per case shows each press sent exactly one upload.
    EXPECT_EQ(client_->requests.size(), cases.size());
}

TEST_F(FacebookViewControllerTest, AFailedUploadShowsTheReasonAndReturnsToSignedIn)
{
    FacebookViewController& screen = open();
    upload();
    client_->fail("The network connection was lost.");
    EXPECT_EQ(alertTitle(), "The network connection was lost.");
    ASSERT_NE(PresentationRegistry::shared().top(), nullptr);
    EXPECT_EQ(PresentationRegistry::shared().top()->buttonTitles(), std::vector<std::string>{"OK"});
    EXPECT_EQ(look(screen), kSignedIn);
    EXPECT_FALSE(screen.isUploading());
}

TEST_F(FacebookViewControllerTest, ASignInThatEndsWithoutASessionStopsWaiting)
{
    FacebookViewController& screen = open();
    client_->cancelLogIn();
    EXPECT_EQ(alertTitle(), "") << "the user cancelled: nothing to report";
    // Ending without a session turns every flag off, the signing-in spinner included.
    const Look stopped{false, false, false, false, false, false, false, false};
    EXPECT_EQ(look(screen), stopped);
    EXPECT_TRUE(screen.largeWhiteActivity()->isHidden());

    // fbButton() starts signing in again; this time the failure's reason shows as the alert title
    // while the look stays stopped.
    screen.fbButton();
    client_->failLogIn("The password was wrong.");
    EXPECT_EQ(alertTitle(), "The password was wrong.");
    EXPECT_EQ(look(screen), stopped);
}

TEST_F(FacebookViewControllerTest, LoggingOutSignsInAgain)
{
    FacebookViewController& screen = open();
    client_->logIn();
    press(screen.logoutButton());
    EXPECT_EQ(client_->logouts, 1);
    // Log-out makes a second authorization request on the same client, since appIds_ still holds
    // one id.
    EXPECT_EQ(client_->authorizations.size(), 2u);
    EXPECT_EQ(look(screen), kSigningIn);
    EXPECT_EQ(appIds_.size(), 1u) << "the client is made once";
}

TEST_F(FacebookViewControllerTest, OpeningAgainDuringAnUploadOnlyShowsTheNewPicture)
{
    FacebookViewController& screen = open();
    upload();
    Image* sent = screen.iV()->image();
    // Opening again mid-upload takes a second snapshot and swaps the preview, without signing in
    // again or ending the upload in flight.
    screen.doIntro();
    EXPECT_EQ(parent_.snapshots, 2);
    EXPECT_NE(screen.iV()->image(), sent);
    EXPECT_FALSE(screen.iV()->isHidden());
    EXPECT_EQ(client_->authorizations.size(), 1u);
    EXPECT_TRUE(screen.isUploading());
    size_t previews = 0;
    // Counting the ImageView children checks that the old preview was taken out of the view, not
    // just hidden.
    for (const LMRef<View>& child : screen.view()->subviews())
        previews += dynamic_cast<ImageView*>(child.get()) != nullptr;
    EXPECT_EQ(previews, 1u) << "the old preview is gone";
}

TEST_F(FacebookViewControllerTest, CancelAsksTheSceneToCloseTheScreen)
{
    open().cancelButtonPressed();
    EXPECT_EQ(parent_.dismissals, 1);
}

// No client on this system reaches the service: the screen says so at once.
TEST(FacebookViewController, TheSystemsClientReportsTheServiceUnavailable)
{
    // Outside the fixture the registry is cleared first, so top() is this screen's own alert, and
    // cleared again at the end for the tests after it.
    PresentationRegistry::shared().clear();
    FakeParent parent;
    // Built through the real factory with no fake client, so the system's client answers.
    LMRef<FacebookViewController> screen = FacebookViewController::facebookViewController(&parent);
    ASSERT_TRUE(screen->view());
    EXPECT_EQ(PresentationRegistry::shared().top()->presentationTitle(), FacebookClient::kUnavailableText);
    EXPECT_TRUE(screen->workingLabel()->isHidden());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->uploadButton()->isHidden());
    PresentationRegistry::shared().clear();
}

} // namespace
