#pragma once
// The photo-upload screen of the social network: it signs the user in through the client,
// shows the canvas as it was when the screen opened, and uploads that picture to the user's
// photos with a fixed caption. States: signing in (working label, spinners) → signed in
// (preview, ready label, upload button) → uploading (uploading label, pressed button) → signed
// in again, whatever the answer. Log-out signs in again. Main thread only.

#include "share/SocialShareParent.h"
#include "share/facebook/FacebookClient.h"

#include "ui/ActivityIndicator.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

#include <string>

class FacebookViewController : public ViewController,
                               public FacebookSessionDelegate,
                               public FacebookRequestDelegate,
                               public AlertViewDelegate {
public:
    // `parent` is not retained and must outlive the screen. `makeClient` makes the client the
    // first time the screen opens.
    static LMRef<FacebookViewController> facebookViewController(
        SocialShareParent* parent, FacebookClient::Factory makeClient = FacebookClient::clientWithAppId);

    // Takes a new picture of the canvas and, unless an upload is under way, signs in.
    void doIntro();
    // Signs in for the photo-upload permission.
    void fbButton();
    // Uploads the preview's picture; ignored while an upload is under way.
    void uploadPhoto();
    // Signs out, then in again.
    void logoutButtonPressed();
    void cancelButtonPressed();
    // An alert titled `text` with the one button "OK".
    void showAlert(const std::string& text);
    // The sign-in page has loaded: the working look goes and the page shows.
    void pageLoaded();

    // --- Call-backs -----------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void fbDidLogin() override;
    void fbDidNotLogin(bool cancelled, const PlatformError& error) override;
    // The upload counts as done only when the reply (or the first element of a reply that is a
    // list) names the picture's owner; any other reply ends it with an alert.
    void requestDidLoad(const nlohmann::json& result) override;
    void requestDidFailWithError(const PlatformError& error) override;

    // --- State ----------------------------------------------------------------------------------
    SocialShareParent* parent() const { return parent_; }
    bool isUploading() const { return isUploading_; }
    FacebookClient* facebook() const { return facebook_.get(); }
    Image* targetImage() const { return targetImage_.get(); }
    ImageView* iV() const { return iV_.get(); }
    WebView* webView() const { return webView_.get(); }
    Button* logoutButton() const { return logoutButton_.get(); }
    Button* uploadButton() const { return uploadButton_.get(); }
    Button* uploadButtonPressed() const { return uploadButtonPressed_.get(); }
    ActivityIndicator* activityIndicator() const { return activityIndicator_.get(); }
    ActivityIndicator* largeWhiteActivity() const { return largeWhiteActivity_.get(); }
    Label* workingLabel() const { return workingLabel_.get(); }
    Label* uploadingLabel() const { return uploadingLabel_.get(); }
    Label* readyToUploadLabel() const { return readyToUploadLabel_.get(); }

    // The application's identifier with the network.
    static constexpr const char* kAppId = "318204719562043";
    static constexpr const char* kPermission = "photo_upload";
    static constexpr const char* kUploadMethod = "photos.upload";
    static constexpr const char* kCaption = "Created with Grafona! for the iPhone";
    static constexpr const char* kUploadedText = "Image uploaded successfully.";
    static constexpr const char* kUnconfirmedText = "Facebook did not confirm the upload.";
    // Where the preview sits, and its size before centring.
    static constexpr Rect kPreviewFrame = {{10, 10}, {213.33, 320}};
    static constexpr Point kPreviewCenter = {160, 215};

protected:
    FacebookViewController(SocialShareParent* parent, FacebookClient::Factory makeClient)
        : parent_(parent), makeClient_(std::move(makeClient))
    {
    }

private:
    void buildBar(View& root);
    void buildStatus(View& root);
    void replacePreview();
    // Back to the signed-in look after an upload ended, however it ended.
    void finishUpload();

    SocialShareParent* parent_;
    FacebookClient::Factory makeClient_;
    LMRef<FacebookClient> facebook_;
    LMRef<Image> targetImage_;
    LMRef<ImageView> iV_;
    LMRef<WebView> webView_;
    LMRef<Button> logoutButton_;
    LMRef<Button> uploadButton_;
    LMRef<Button> uploadButtonPressed_;
    LMRef<ActivityIndicator> activityIndicator_;
    LMRef<ActivityIndicator> largeWhiteActivity_;
    LMRef<Label> workingLabel_;
    LMRef<Label> uploadingLabel_;
    LMRef<Label> readyToUploadLabel_;
    bool isUploading_ = false;
};
