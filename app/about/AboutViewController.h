#pragma once
// The about screen: a paged flyer of four pages with page dots, and buttons for feedback mail,
// the current flyer's target (the maker's other products in the store, or its web pages), the
// first-run help, rating the application and going back. The scene makes it once at start-up
// and flips its view onto the window and off again; the engine stands still while it shows.

#include "scene/SketchSceneHost.h"

#include "services/MailComposeViewController.h"
#include "services/StoreProductViewController.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class AboutViewController : public ViewController,
                            public ScrollViewDelegate,
                            public MailComposeViewControllerDelegate,
                            public StoreProductViewControllerDelegate,
                            public AlertViewDelegate {
public:
    // The screen from `layoutName` with its dots; `host` is not retained and must outlive it.
    static LMRef<AboutViewController> aboutViewController(const std::string& layoutName, SketchSceneHost& host);
    // "AboutView_ip5" on the 568-point phones, "AboutView_iPad" on the tablet, else "AboutView".
    static std::string layoutNameFor(const SketchSceneHost& host);

    // The page whose dot shows at content offset `offsetX` of a pager `width` wide: the page
    // switches once more than half of the next one shows. None for a pager without width.
    static std::optional<int32_t> pageForOffset(double offsetX, double width);

    bool isDisplayed() const { return isDisplayed_; }
    void setDisplayed() { isDisplayed_ = true; }
    ScrollView* sV() const { return sV_.get(); }
    int32_t currentPage() const { return currentPage_; }
    // The selected dot, and plain dots 1 to 3; null on the tablet, which has no dots.
    ImageView* blueOne() const { return dots_[0].get(); }
    ImageView* plainDot(int n) const { return dots_.at(static_cast<size_t>(n)).get(); }
    // Where dot n (1..4) sits: its frame's origin.
    Point dotPosition(int n) const { return dotPositions_.at(static_cast<size_t>(n - 1)); }

    // --- The buttons --------------------------------------------------------------------------
    void mailButton();
    void flyerButton();
    void rateButtonPressed();
    // `fromButton`: a tap plays the click; the framework's call does not.
    void rateButtonPressed2(bool fromButton);
    void showHelp();
    // Flips the screen off the window and restarts the engine.
    void backButton();

    void displayComposerSheet();
    void displayAppStoreWithAppId(int64_t itemIdentifier);
    void playSelectSound();

    // --- Call-backs ---------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    void registerBindings(LayoutBindings& bindings) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult,
                                        const std::optional<PlatformError>&) override;
    void productViewControllerDidFinish(StoreProductViewController&) override;
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) override;

    ~AboutViewController() override;

    static constexpr int64_t kRatingAlertTag = 99;
    static constexpr double kFlipDuration = 0.3;
    static constexpr const char* kSupportAddress = "support@ostrevan.com";
    // The two products flyer pages 0 and 1 promote.
    static constexpr std::array<int64_t, 2> kPromotedItems = {1047321957, 1047321958};
    // The web pages of flyer pages 2 and 3.
    static constexpr std::array<const char*, 2> kFlyerPages = {"https://www.ostrevan.com/apps",
                                                               "https://www.ostrevan.com/news"};
    // The store's review page for the application.
    static std::string reviewPageURL();

protected:
    explicit AboutViewController(SketchSceneHost& host) : host_(host) {}
    bool initWithLayoutName(const std::string& layoutName) override;

private:
    void addDots();
    // Moves the selected dot onto position `page` + 1, the plain ones onto the others in order.
    void placeDots(int32_t page);
    void showRatingAlert(const std::string& title);
    // In the user's browser; says so when no browser took it.
    void openPage(const std::string& url);

    SketchSceneHost& host_;
    LMRef<ScrollView> sV_;
    bool isDisplayed_ = false;
    int32_t currentPage_ = 0;
    std::array<Point, 4> dotPositions_{};
    // The selected dot first ("blueOne"), then "blueTwo" .. "blueFour".
    std::array<LMRef<ImageView>, 4> dots_;
};
