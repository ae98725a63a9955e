/*
 * Runs the compose screen. loadView lays out the message view with a grey placeholder, a
 * right-aligned counter, a tweet button and a hidden uploading notice; viewDidLoad adds a snapshot
 * of the parent's canvas and sets the first count. Editing clears the placeholder on first focus
 * and recounts the message on each change. When the count is not negative, the tweet button starts
 * a fresh TwitterRequest with the stored credentials, the snapshot's PNG and the message. The
 * notice replaces the button and counter until the request calls resetTweetButton, and the reply
 * text picks the alert shown.
 */
#include "share/twitter/TwitterViewSecondController.h"

#include "foundation/Utf8.h"
#include "ui/ActivityIndicator.h"
#include "ui/AlertView.h"

#include <algorithm>

namespace {

// Below the navigation bar, in the 320-point column the screen is laid out in.
constexpr Rect kMessageFrame{{10, 54}, {300, 76}};
constexpr Rect kRemainingFrame{{230, 132}, {80, 20}};
constexpr Rect kTweetFrame{{20, 430}, {280, 40}};
constexpr Color kPlaceholderColour{0.6, 0.6, 0.6, 1};
constexpr Color kTweetColour{0.2, 0.8, 1.0, 1.0};
constexpr const char* kPostedMessage = "Your image has been tweeted successfully.";
constexpr const char* kRefusedMessage = "Problem submitting to Twitter. Please check your credentials and try again.";

// Takes the length that utf16Length gives, capped at INT32_MAX so the cast to int32_t cannot wrap
// to a negative number.
int32_t lengthOf(const std::string& text)
{
    return static_cast<int32_t>(std::min<size_t>(utf16Length(text), INT32_MAX));
}

LMRef<View> makeUploadingView()
{
    // Same frame as the tweet button, so the notice takes the button's place. The spinner sits at
    // the left, and the label starts at x 30 and fills the remaining 250 points. It starts hidden.
    LMRef<View> uploading = View::viewWithFrame(kTweetFrame);
    LMRef<ActivityIndicator> spinner = ActivityIndicator::activityIndicatorWithStyle(ActivityIndicatorStyle::Gray);
    spinner->setFrame({{0, 10}, {20, 20}});
    spinner->startAnimating();
    uploading->addSubview(spinner.get());
    LMRef<Label> label = Label::labelWithFrame({{30, 0}, {kTweetFrame.size.width - 30, kTweetFrame.size.height}});
    label->setText("Uploading...");
    uploading->addSubview(label.get());
    uploading->setHidden(true);
    return uploading;
}

} // namespace

LMRef<TwitterViewSecondController> TwitterViewSecondController::twitterViewSecondController(
    SocialShareParent* parent, const std::string& username, const std::string& password,
    const TwitterEndpoints& endpoints)
{
    return lmInit(new TwitterViewSecondController(parent, username, password, endpoints),
                  [](TwitterViewSecondController& compose) { return compose.init(); });
}

// Cancelling makes the request forget this screen as delegate and call-back (the call-back
// captures this), so a reply after the screen has gone reaches nothing.
TwitterViewSecondController::~TwitterViewSecondController()
{
    if (tR_)
        tR_->cancel();
    if (tV_)
        tV_->setDelegate(nullptr);
}

int32_t TwitterViewSecondController::initialRemaining(const std::string& text)
{
    // The placeholder "Enter tweet" is 11 units, so the counter starts at 86 − 11 = 75; it never
    // goes below 0.
    return std::max(0, kInitialLimit - lengthOf(text));
}

int32_t TwitterViewSecondController::remainingAfterEdit(const std::string& text)
{
    // After an edit the limit is 81 and the result may be negative: 85 units leave −4, which
    // tweetButtonPressed refuses.
    return kEditLimit - lengthOf(text);
}

std::string TwitterViewSecondController::tweetMessage(const std::string& text)
{
    // An empty message or the untouched placeholder posts kEmptyTweet; any other text gets the tag
    // line, so "hi" posts "hi - #grafona for iPhone".
    if (text.empty() || text == kPlaceholder)
        return kEmptyTweet;
    return text + kTagLine;
}

void TwitterViewSecondController::loadView()
{
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(ColorMake(0.94, 0.94, 0.96));
    tV_ = TextView::textViewWithFrame(kMessageFrame);
    tV_->setBackgroundColor(Color::white());
    // The placeholder is shown in grey until textViewDidBeginEditing clears it.
    tV_->setText(kPlaceholder);
    tV_->setTextColor(kPlaceholderColour);
    tV_->setDelegate(this);
    root->addSubview(tV_.get());
    remainingLabel_ = Label::labelWithFrame(kRemainingFrame);
    remainingLabel_->setTextAlignment(kTextAlignmentRight);
    root->addSubview(remainingLabel_.get());
    tweetButton_ = Button::buttonWithType(ButtonType::System);
    tweetButton_->setFrame(kTweetFrame);
    tweetButton_->setBackgroundColor(kTweetColour);
    tweetButton_->setTitle("Tweet", kControlStateNormal);
    tweetButton_->setTitleColor(Color::white(), kControlStateNormal);
    tweetButton_->addAction([this](Control*) { tweetButtonPressed(); }, kControlEventTouchUpInside);
    root->addSubview(tweetButton_.get());
    uploadingView_ = makeUploadingView();
    root->addSubview(uploadingView_.get());
}

void TwitterViewSecondController::viewDidLoad()
{
    showTargetImage();
    // Counted on the placeholder, which is the text the view holds at this point.
    numRemaining_ = initialRemaining(tV_->text());
    tV_->resignFirstResponder();
}

// The picture 268 points high at its own aspect, centred in the column.
void TwitterViewSecondController::showTargetImage()
{
    // The old picture view is removed before a new snapshot is taken, so repeated calls leave a
    // single picture.
    if (targetImageView_)
        targetImageView_->removeFromSuperview();
    targetImageView_ = nullptr;
    targetImage_ = parent_ ? parent_->targetSnapshot() : nullptr;
    // With no snapshot there is no picture view. The height check keeps the scale below from
    // dividing by zero.
    if (!targetImage_ || targetImage_->size().height <= 0)
        return;
    const Size size = targetImage_->size();
    targetImageView_ = ImageView::imageViewWithImage(targetImage_.get());
    // Scaled to 268 high at its aspect: a 640×960 snapshot becomes 640 × 268 / 960 ≈ 178.7 wide.
    targetImageView_->setFrame({{10, kPictureTop}, {size.width * (kPictureHeight / size.height), kPictureHeight}});
    // Keeps y and moves the centre to x 160, the middle of the 320-point column.
    targetImageView_->setCenter({kPictureCentreX, targetImageView_->center().y});
    view()->addSubview(targetImageView_.get());
}

void TwitterViewSecondController::viewDidAppear(bool)
{
    tV_->resignFirstResponder();
    // A new Hide item replaces the old one on each appearance and closes the screen through the
    // parent.
    navigationItem().rightBarButtonItem =
        BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Done, [this](BarButtonItem*) { hideButton(); });
    navigationItem().rightBarButtonItem->setTitle("Hide");
    navigationItem().rightBarButtonItem->setStyle(BarButtonItemStyle::Done);
}

void TwitterViewSecondController::hideButton()
{
    if (parent_)
        parent_->dismissFb();
}

// --- The message ------------------------------------------------------------------------------

void TwitterViewSecondController::textViewDidBeginEditing(TextView& textView)
{
    // Only the untouched placeholder is cleared and turned black; typed text stays as it is.
    if (textView.text() != kPlaceholder)
        return;
    textView.setText("");
    textView.setTextColor(Color::black());
}

void TwitterViewSecondController::textViewDidChange(TextView& textView)
{
    numRemaining_ = remainingAfterEdit(textView.text());
    // The counter shows the raw value, for example "-4" when the message is over the limit.
    remainingLabel_->setText(std::to_string(numRemaining_));
}

// --- Posting ----------------------------------------------------------------------------------

void TwitterViewSecondController::tweetButtonPressed()
{
    // A negative count gets an alert, and no request starts.
    if (numRemaining_ < 0) {
        AlertView::alertView("Problem", "No characters are remaining! Please edit your tweet so it isn't so long.",
                             nullptr, "OK")
            ->show();
        return;
    }
    // The previous request is cancelled first, so its late end can neither reset the button nor
    // show an alert over the new post.
    if (tR_)
        tR_->cancel();
    tR_ = TwitterRequest::twitterRequest(username_, password_, endpoints_);
    // With no snapshot, empty PNG data is sent.
    const std::vector<uint8_t> png = targetImage_ ? targetImage_->pngRepresentation() : std::vector<uint8_t>{};
    tR_->statuses_update(tweetMessage(tV_->text()), png, this,
                         [this](const std::string& replyText) { testSelect(replyText); });
    // The notice shows until the request calls resetTweetButton when the transfer ends, whether it
    // succeeds or fails.
    showUploading(true);
    tV_->resignFirstResponder();
}

void TwitterViewSecondController::resetTweetButton()
{
    showUploading(false);
}

void TwitterViewSecondController::showUploading(bool uploading)
{
    tweetButton_->setHidden(uploading);
    remainingLabel_->setHidden(uploading);
    uploadingView_->setHidden(!uploading);
}

void TwitterViewSecondController::testSelect(const std::string& replyText)
{
    // reportsPosted needs the success marker and no failure marker; any other reply text shows the
    // credentials message.
    const char* message = TwitterRequest::reportsPosted(replyText) ? kPostedMessage : kRefusedMessage;
    AlertView::alertView("Twitter", message, nullptr, "OK")->show();
}
