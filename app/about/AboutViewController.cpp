/*
 * Runs the about screen: loading the layout binds the pager outlet and the button actions, then
 * addDots lays four page dots under the pager on phones and makes this controller the pager's
 * delegate. Scrolling turns the content offset into currentPage_, which both moves the selected
 * dot and picks what the flyer button opens: a store sheet for pages 0 and 1, a web page for pages
 * 2 and 3. Mail, store sheet and rating alert report back through the delegate call-backs here,
 * and backButton flips the view off and restarts the engine through the host.
 */
#include "about/AboutViewController.h"

#include "launch/StoreSheet.h"

#include "sound/InterfaceSound.h"

#include "Log.h"
#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "ui/ImageNamed.h"

#include <cmath>

namespace {

// Counts the screen's appearances; viewWillAppear increments it and saves at once.
constexpr const char* kCountKey = "aboutCount1";
constexpr double kContentWidth = 1280;
constexpr double kContentHeight = 240;
// Dot x offsets from the pager's left edge, and their row on the two phone heights.
constexpr std::array<double, 4> kDotOffsets = {127, 145, 163, 181};
constexpr double kDotRowTall = 280;
constexpr double kDotRow = 205;
constexpr const char* kRatingMessage = "If you like this app please rate it on the App Store. You can request new "
                                       "features in your review! We always listen to feedback.";

LMRef<ImageView> dotAt(const char* image, Point origin)
{
    LMRef<ImageView> dot = ImageView::imageViewWithImage(imageNamed(image).get());
    dot->setFrame({origin, dot->frame().size});
    return dot;
}

} // namespace

LMRef<AboutViewController> AboutViewController::aboutViewController(const std::string& layoutName,
                                                                    SketchSceneHost& host)
{
    return lmInit(new AboutViewController(host),
                  [&](AboutViewController& about) { return about.initWithLayoutName(layoutName); });
}

std::string AboutViewController::layoutNameFor(const SketchSceneHost& host)
{
    if (host.isIphone5())
        return "AboutView_ip5";
    return host.isTablet() ? "AboutView_iPad" : "AboutView";
}

std::string AboutViewController::reviewPageURL()
{
    return std::string(kStoreWebHost) + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" +
           kApplicationStoreItem + "&onlyLatestVersion=false&type=Purple+Software";
}

bool AboutViewController::initWithLayoutName(const std::string& layoutName)
{
    lmLog("nibNameOrNil is %s", layoutName.c_str());
    // addDots reads sV_ and view(), so it runs only after the base load succeeded.
    if (!ViewController::initWithLayoutName(layoutName))
        return false;
    isDisplayed_ = false;
    addDots();
    return true;
}

AboutViewController::~AboutViewController()
{
    // The delegate is cleared before the pager is removed, so the pager holds no pointer to this
    // destroyed controller.
    if (!sV_)
        return;
    sV_->setDelegate(nullptr);
    sV_->removeFromSuperview();
}

void AboutViewController::registerBindings(LayoutBindings& bindings)
{
    bindings.outlet("sV", sV_);
    bindings.action("mailButton", [this](View*) { mailButton(); });
    bindings.action("flyerButton", [this](View*) { flyerButton(); });
    bindings.action("rateButtonPressed", [this](View*) { rateButtonPressed(); });
    bindings.action("rateButtonPressed2", [this](View*) { rateButtonPressed2(true); });
    bindings.action("showHelp", [this](View*) { showHelp(); });
    bindings.action("backButton", [this](View*) { backButton(); });
}

void AboutViewController::addDots()
{
    // On the tablet dots_ stay null and the pager is neither sized, paged nor given this delegate.
    if (!view() || !sV_ || host_.isTablet())
        return;
    const double x = sV_->frame().origin.x;
    const double y = host_.isIphone5() ? kDotRowTall : kDotRow;
    // Dot n sits at the pager's x plus its offset: with the pager at x = 0 on a tall phone, dot 1
    // is at (127, 280) and dot 4 at (181, 280).
    for (size_t i = 0; i < dotPositions_.size(); ++i)
        dotPositions_[i] = {x + kDotOffsets[i], y};
    for (size_t i = 0; i < dots_.size(); ++i) {
        // Entry 0 starts as the selected image at the first position, matching page 0 before any
        // scroll.
        dots_[i] = dotAt(i == 0 ? "gf1_btn_dot_selected.png" : "gf1_btn_dot.png", dotPositions_[i]);
        view()->addSubview(dots_[i].get());
    }
    sV_->setContentSize({kContentWidth, kContentHeight});
    sV_->setBackgroundColor(Color::clear());
    sV_->setPagingEnabled(true);
    sV_->setDelegate(this);
}

std::optional<int32_t> AboutViewController::pageForOffset(double offsetX, double width)
{
    // Written negated so that a NaN width also gives no page.
    if (!(width > 0))
        return std::nullopt;
    // Rounds offset / width to the nearest page, halves going up: with width 320, offset 159 gives
    // floor(-1/320) + 1 = 0, offset 160 gives 1, and offset 480 gives 2.
    return static_cast<int32_t>(std::floor((offsetX - width / 2) / width) + 1);
}

void AboutViewController::scrollViewDidScroll(ScrollView& scrollView)
{
    const std::optional<int32_t> page = pageForOffset(scrollView.contentOffset().x, scrollView.frame().size.width);
    if (!page)
        return;
    currentPage_ = *page;
    // Offsets past either end give pages such as -1 or 4; those are stored, so flyerButton then
    // does nothing, but no dot moves.
    if (currentPage_ >= 0 && currentPage_ < static_cast<int32_t>(dots_.size()) && dots_[0])
        placeDots(currentPage_);
}

void AboutViewController::placeDots(int32_t page)
{
    // plain walks dots_[1..3] in order; for page 2, positions 0, 1, 2, 3 get dots_[1], dots_[2],
    // dots_[0], dots_[3]. The caller keeps page within 0..3, so plain never passes 3.
    size_t plain = 1;
    for (size_t position = 0; position < dotPositions_.size(); ++position) {
        ImageView* dot = position == static_cast<size_t>(page) ? dots_[0].get() : dots_[plain++].get();
        dot->setFrame({dotPositions_[position], dot->frame().size});
    }
}

void AboutViewController::viewWillAppear(bool)
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    (void)defaults->incrementIntegerForKey(kCountKey);
    (void)defaults->synchronize();
}

void AboutViewController::playSelectSound()
{
    playInterfaceSound("SoftClick3.wav");
}

void AboutViewController::mailButton()
{
    playSelectSound();
    displayComposerSheet();
}

void AboutViewController::displayComposerSheet()
{
    LMRef<MailComposeViewController> composer = MailComposeViewController::mailComposeViewController();
    // When no composer can be made, the tap only plays its click.
    if (!composer)
        return;
    composer->setMailComposeDelegate(this);
    composer->setSubject("Grafona! Feedback");
    composer->setToRecipients({kSupportAddress});
    composer->setMessageBody("Hi Ostrevan developers,", false);
    presentViewController(composer.get(), true);
}

void AboutViewController::mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult,
                                                         const std::optional<PlatformError>&)
{
    // Every result and error is ignored; the sheet is dismissed the same way in each case.
    dismissViewController(true);
}

void AboutViewController::flyerButton()
{
    playSelectSound();
    // Pages 0 and 1 index kPromotedItems directly, pages 2 and 3 map to kFlyerPages[0] and [1];
    // any other stored page only plays the click.
    if (currentPage_ == 0 || currentPage_ == 1)
        displayAppStoreWithAppId(kPromotedItems[static_cast<size_t>(currentPage_)]);
    else if (currentPage_ == 2 || currentPage_ == 3)
        openPage(kFlyerPages[static_cast<size_t>(currentPage_ - 2)]);
}

void AboutViewController::displayAppStoreWithAppId(int64_t itemIdentifier)
{
    // This controller is both the presenter and the sheet's delegate, so
    // productViewControllerDidFinish dismisses it.
    presentStoreSheet(*this, this, itemIdentifier);
}

void AboutViewController::productViewControllerDidFinish(StoreProductViewController&)
{
    dismissViewController(true);
}

void AboutViewController::showRatingAlert(const std::string& title)
{
    LMRef<AlertView> alert = AlertView::alertView(title, kRatingMessage, this, "No thanks", {"Sure!"});
    // The tag lets alertViewDidDismissWithButtonIndex tell this alert apart from any other alert
    // reporting to this controller.
    alert->setTag(kRatingAlertTag);
    alert->show();
}

void AboutViewController::rateButtonPressed()
{
    showRatingAlert("Like this app?");
}

void AboutViewController::rateButtonPressed2(bool fromButton)
{
    if (fromButton)
        playSelectSound();
    showRatingAlert("Please Rate Us!");
}

void AboutViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index)
{
    // Index 1 is the first button after the cancel button, here "Sure!".
    if (alert.tag() == kRatingAlertTag && index == 1)
        openPage(reviewPageURL());
}

void AboutViewController::openPage(const std::string& url)
{
    // The completion says whether anything opened the URL; on failure a new alert with no delegate
    // tells the user.
    Application::sharedApplication().openURL(url, [](bool opened) {
        if (!opened)
            AlertView::alertView("Page Unavailable", "The page could not be opened: no web browser is set up.", nullptr,
                                 "OK")
                ->show();
    });
}

void AboutViewController::showHelp()
{
    // Help is requested from the host first, then the screen leaves as Back does, which also
    // restarts the engine.
    host_.showHelpAgain();
    backButton();
}

void AboutViewController::backButton()
{
    // The removal sits between begin and commit so it animates as a flip of the host's window;
    // startLumara is called right after commit, without waiting for the flip to end.
    View::beginAnimations("");
    View::setAnimationDuration(kFlipDuration);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, host_.window(), true);
    view()->removeFromSuperview();
    View::commitAnimations();
    host_.startLumara();
}
