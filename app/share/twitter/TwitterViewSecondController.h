#pragma once
// The Twitter compose screen: the message with a remaining-character counter, the picture of the
// canvas, and a tweet button that posts both through the upload-and-post service. While the post
// is under way the button and counter make way for an uploading notice.

#include "share/twitter/TwitterEndpoints.h"
#include "share/twitter/TwitterRequest.h"
#include "share/SocialShareParent.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <string>

class TwitterViewSecondController : public ViewController, public TextViewDelegate, public TwitterRequestDelegate {
public:
    // `parent` is not retained and must outlive the screen. The credentials stay in memory only.
    static LMRef<TwitterViewSecondController> twitterViewSecondController(SocialShareParent* parent,
                                                                          const std::string& username,
                                                                          const std::string& password,
                                                                          const TwitterEndpoints& endpoints);

    SocialShareParent* parent() const { return parent_; }
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    TextView* tV() const { return tV_.get(); }
    Label* remainingLabel() const { return remainingLabel_.get(); }
    int32_t numRemaining() const { return numRemaining_; }
    Button* tweetButton() const { return tweetButton_.get(); }
    View* uploadingView() const { return uploadingView_.get(); }
    Image* targetImage() const { return targetImage_.get(); }
    // The picture's view; null when the canvas gave no snapshot.
    ImageView* targetImageView() const { return targetImageView_.get(); }
    // The request of the last tweet; null before one.
    TwitterRequest* tR() const { return tR_.get(); }

    // The counter before the first edit, and after each.
    static int32_t initialRemaining(const std::string& text);
    static int32_t remainingAfterEdit(const std::string& text);
    // What is posted for the typed text: a fixed text for an empty message or the placeholder,
    // else the text with the tag line.
    static std::string tweetMessage(const std::string& text);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void textViewDidBeginEditing(TextView& textView) override;
    void textViewDidChange(TextView& textView) override;

    void hideButton();
    void tweetButtonPressed();
    void resetTweetButton() override;
    // The upload service's reply text: success only when it reports the post.
    void testSelect(const std::string& replyText);

    ~TwitterViewSecondController() override;

    static constexpr const char* kPlaceholder = "Enter tweet";
    static constexpr const char* kEmptyTweet = "Tweeted with #grafona for the iPhone!";
    static constexpr const char* kTagLine = " - #grafona for iPhone";
    static constexpr int32_t kInitialLimit = 86;
    static constexpr int32_t kEditLimit = 81;
    static constexpr double kPictureTop = 157;
    static constexpr double kPictureHeight = 268;
    static constexpr double kPictureCentreX = 160;

protected:
    TwitterViewSecondController(SocialShareParent* parent, std::string username, std::string password,
                                TwitterEndpoints endpoints)
        : parent_(parent), username_(std::move(username)), password_(std::move(password)),
          endpoints_(std::move(endpoints))
    {
    }

private:
    void showTargetImage();
    void showUploading(bool uploading);

    SocialShareParent* parent_;
    std::string username_;
    std::string password_;
    TwitterEndpoints endpoints_;
    LMRef<TextView> tV_;
    LMRef<Label> remainingLabel_;
    int32_t numRemaining_ = 0;
    LMRef<Button> tweetButton_;
    LMRef<View> uploadingView_;
    LMRef<Image> targetImage_;
    LMRef<ImageView> targetImageView_;
    LMRef<TwitterRequest> tR_;
};
