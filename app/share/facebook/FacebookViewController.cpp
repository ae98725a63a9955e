/*
 * Builds the upload screen's views in code and moves between three looks by showing and hiding
 * them: signing in, signed in and uploading. doIntro takes a fresh snapshot into a new preview and
 * asks the client to authorize. fbDidLogin and fbDidNotLogin end the sign-in. uploadPhoto sends
 * the preview's picture, and both request call-backs go through finishUpload back to the signed-in
 * look. Apart from the views, the only state is isUploading_: it blocks a second upload and keeps
 * a new doIntro from signing in while one is out.
 */
#include "share/facebook/FacebookViewController.h"

#include "ui/ModalBar.h"

namespace {

// The screen's fill, reused as the white upload button's title colour so the title reads against
// the button.
constexpr Color kBackground = ColorMake(0.23, 0.35, 0.6);
constexpr Color kPressedColor = ColorMake(0.45, 0.52, 0.68);
constexpr double kBarButtonWidth = 80;
// The status label, small spinner and upload buttons sit in a strip below the preview; the
// spinner's origin falls at the label's left end.
constexpr Rect kStatusLabelFrame = {{20, 382}, {280, 24}};
constexpr Point kSmallActivityOrigin = {24, 384};
constexpr Rect kUploadButtonFrame = {{60, 414}, {200, 44}};

// All three status labels share one frame and start hidden; each look picks which one shows.
LMRef<Label> statusLabel(const std::string& text)
{
    LMRef<Label> label = Label::labelWithFrame(kStatusLabelFrame);
    label->setText(text);
    label->setTextColor(Color::white());
    label->setTextAlignment(kTextAlignmentCenter);
    label->setHidden(true);
    return label;
}

// Upload and its pressed twin share one frame and are swapped by hiding one and showing the other.
LMRef<Button> uploadButtonTitled(const std::string& title, const Color& background)
{
    LMRef<Button> button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(kUploadButtonFrame);
    button->setTitle(title, kControlStateNormal);
    button->setTitleColor(Color::white(), kControlStateNormal);
    button->setBackgroundColor(background);
    button->setHidden(true);
    return button;
}

// The reply confirms the upload when it names the new picture's owner, by name or number.
bool confirmsUpload(const nlohmann::json& result)
{
    const nlohmann::json* reply = &result;
    if (reply->is_array()) {
        if (reply->empty())
            return false;
        reply = &reply->front();
    }
    if (!reply->is_object())
        return false;
    const auto owner = reply->find("owner");
    if (owner == reply->end())
        return false;
    return (owner->is_string() && !owner->get_ref<const std::string&>().empty()) || owner->is_number_integer();
}

} // namespace

LMRef<FacebookViewController> FacebookViewController::facebookViewController(SocialShareParent* parent,
                                                                          FacebookClient::Factory makeClient)
{
    return lmInit(new FacebookViewController(parent, std::move(makeClient)),
                  [](FacebookViewController& screen) { return screen.init(); });
}

void FacebookViewController::loadView()
{
    ViewController::loadView();
    View& root = *view();
    root.setBackgroundColor(kBackground);
    // Fills the root below the bar: for a 320×480 root and bar height h, the frame is (0, h, 320,
    // 480 − h).
    webView_ = WebView::webViewWithFrame(RectMake(0, kModalBarHeight, root.bounds().size.width,
                                                  root.bounds().size.height - kModalBarHeight));
    webView_->setHidden(true);
    root.addSubview(webView_.get());
    // The status views are added before the bar, so the bar is drawn above them.
    buildStatus(root);
    buildBar(root);
}

void FacebookViewController::buildBar(View& root)
{
    const double width = root.bounds().size.width;
    // The bar itself holds only Cancel. Log Out is laid over its right end at the bar's full
    // height, at x = 240 for a 320-wide root.
    LMRef<View> bar = makeModalBar(width, "Facebook", cancelBarButton([this] { cancelButtonPressed(); }), {});
    logoutButton_ = Button::buttonWithType(ButtonType::System);
    logoutButton_->setFrame(RectMake(width - kBarButtonWidth, 0, kBarButtonWidth, kModalBarHeight));
    logoutButton_->setTitle("Log Out", kControlStateNormal);
    logoutButton_->addAction([this](Control*) { logoutButtonPressed(); }, kControlEventTouchUpInside);
    bar->addSubview(logoutButton_.get());
    root.addSubview(bar.get());
}

void FacebookViewController::buildStatus(View& root)
{
    // Under the preview, which covers it once signed in.
    largeWhiteActivity_ = ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle::WhiteLarge);
    largeWhiteActivity_->setCenter(kPreviewCenter);
    root.addSubview(largeWhiteActivity_.get());
    activityIndicator_ = ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle::White);
    activityIndicator_->setFrame({kSmallActivityOrigin, activityIndicator_->frame().size});
    root.addSubview(activityIndicator_.get());
    workingLabel_ = statusLabel("Connecting to Facebook...");
    uploadingLabel_ = statusLabel("Uploading...");
    readyToUploadLabel_ = statusLabel("Ready to upload");
    for (Label* label : {workingLabel_.get(), uploadingLabel_.get(), readyToUploadLabel_.get()})
        root.addSubview(label);
    uploadButton_ = uploadButtonTitled("Upload", Color::white());
    // The pressed twin keeps a white title on kPressedColor and is disabled, so it only shows
    // progress.
    uploadButton_->setTitleColor(kBackground, kControlStateNormal);
    uploadButton_->addAction([this](Control*) { uploadPhoto(); }, kControlEventTouchUpInside);
    uploadButtonPressed_ = uploadButtonTitled("Uploading", kPressedColor);
    uploadButtonPressed_->setEnabled(false);
    root.addSubview(uploadButton_.get());
    root.addSubview(uploadButtonPressed_.get());
}

void FacebookViewController::viewDidLoad()
{
    doIntro();
}

void FacebookViewController::doIntro()
{
    replacePreview();
    // During an upload the new preview is only shown; signing in now would replace the uploading
    // look with the working one.
    if (isUploading_) {
        iV_->setHidden(false);
        return;
    }
    // Stays disabled until fbDidLogin.
    logoutButton_->setEnabled(false);
    // The factory runs only while no client is held, so later intros reuse the same client.
    if (!facebook_)
        facebook_ = makeClient_(kAppId);
    // The look is set before signing in: a client may answer before `fbButton` returns.
    readyToUploadLabel_->setHidden(true);
    uploadingLabel_->setHidden(true);
    webView_->setHidden(true);
    fbButton();
}

void FacebookViewController::replacePreview()
{
    // With no parent, or a canvas that cannot be read, the preview has no image and uploadPhoto
    // then does nothing.
    targetImage_ = parent_ ? parent_->targetSnapshot() : LMRef<Image>();
    // The old preview is removed before its replacement is added, so repeated intros leave a
    // single preview.
    if (iV_)
        iV_->removeFromSuperview();
    iV_ = ImageView::imageViewWithImage(targetImage_.get());
    iV_->setFrame(kPreviewFrame);
    iV_->setCenter(kPreviewCenter);
    iV_->setHidden(true);
    view()->addSubview(iV_.get());
}

void FacebookViewController::pageLoaded()
{
    workingLabel_->setHidden(true);
    activityIndicator_->setHidden(true);
    largeWhiteActivity_->setHidden(true);
    webView_->setHidden(false);
}

// Only the small spinner is started. authorize is called only when a client exists, with this
// screen as the session delegate.
void FacebookViewController::fbButton()
{
    uploadButton_->setHidden(true);
    uploadButtonPressed_->setHidden(true);
    workingLabel_->setHidden(false);
    activityIndicator_->setHidden(false);
    largeWhiteActivity_->setHidden(false);
    activityIndicator_->startAnimating();
    if (facebook_)
        facebook_->authorize({kPermission}, this);
}

void FacebookViewController::fbDidLogin()
{
    // The large spinner is not hidden here; the preview shown over it covers it.
    webView_->setHidden(true);
    uploadButton_->setHidden(false);
    uploadButtonPressed_->setHidden(true);
    iV_->setHidden(false);
    logoutButton_->setEnabled(true);
    readyToUploadLabel_->setHidden(false);
    workingLabel_->setHidden(true);
    uploadingLabel_->setHidden(true);
    activityIndicator_->stopAnimating();
    activityIndicator_->setHidden(true);
}

void FacebookViewController::fbDidNotLogin(bool cancelled, const PlatformError& error)
{
    workingLabel_->setHidden(true);
    activityIndicator_->stopAnimating();
    activityIndicator_->setHidden(true);
    largeWhiteActivity_->setHidden(true);
    // A cancelled sign-in ends quietly; any other failure shows the error's text. The preview and
    // Log Out stay off either way.
    if (!cancelled)
        showAlert(error.localizedDescription);
}

void FacebookViewController::uploadPhoto()
{
    // Ignored during an upload, without a client, or when the preview has no image.
    if (isUploading_ || !facebook_ || !iV_->image())
        return;
    // The look is set before sending: a client may answer before the request returns.
    readyToUploadLabel_->setHidden(true);
    uploadButton_->setHidden(true);
    uploadButtonPressed_->setHidden(false);
    uploadingLabel_->setHidden(false);
    activityIndicator_->setHidden(false);
    activityIndicator_->startAnimating();
    // Set before sending, so a reply that arrives inside requestWithMethodName finds it set and
    // finishUpload clears it.
    isUploading_ = true;
    const FacebookParameters parameters = {{"picture", LMRef<Image>(iV_->image())}, {"caption", kCaption}};
    facebook_->requestWithMethodName(kUploadMethod, parameters, "POST", this);
}

void FacebookViewController::requestDidLoad(const nlohmann::json& result)
{
    // The look is restored before the alert shows. An unconfirmed reply ends the same way, with
    // different text.
    finishUpload();
    showAlert(confirmsUpload(result) ? kUploadedText : kUnconfirmedText);
}

void FacebookViewController::requestDidFailWithError(const PlatformError& error)
{
    finishUpload();
    showAlert(error.localizedDescription);
}

void FacebookViewController::finishUpload()
{
    uploadButton_->setHidden(false);
    uploadButtonPressed_->setHidden(true);
    uploadingLabel_->setHidden(true);
    workingLabel_->setHidden(true);
    activityIndicator_->stopAnimating();
    activityIndicator_->setHidden(true);
    readyToUploadLabel_->setHidden(false);
    // Cleared last; from here uploadPhoto accepts a new upload.
    isUploading_ = false;
}

void FacebookViewController::logoutButtonPressed()
{
    // The signed-in look is taken down first. logout may answer at once, and fbButton then shows
    // the working look and signs in again.
    webView_->setHidden(true);
    uploadButton_->setHidden(true);
    readyToUploadLabel_->setHidden(true);
    iV_->setHidden(true);
    logoutButton_->setEnabled(false);
    if (facebook_)
        facebook_->logout(this);
    fbButton();
}

void FacebookViewController::cancelButtonPressed()
{
    // Without a parent the button does nothing.
    if (parent_)
        parent_->dismissFb();
}

void FacebookViewController::showAlert(const std::string& text)
{
    // The text becomes the alert's title, with an empty message and this screen as delegate.
    AlertView::alertView(text, "", this, "OK")->show();
}
