/*
 * Checks the cross-promotion path from a link to what appears on screen. routeCrossPromoTarget
 * sorts a link into a store sheet, an outside URL or nothing, and the manager's icon and pop-up
 * switches decide what shows and what a press opens. The fixture gives the shared application a
 * fresh delegate. Each facade() call forgets the framework, writes the host bundle settings,
 * configures the cloud app and the remote config, then returns the shared manager, so every case
 * starts from its own settings. Tests that present screens show a key window first and call
 * settle() so animations end before the checks.
 */
#include "../FrameworkTestEnvironment.h"

#include "promo/BrasslaneAdvertViewController.h"
#include "promo/CrossPromoRoute.h"
#include "ui/ProgressOverlay.h"

#include "TestSupport.h"
#include "app/Application.h"
#include "ui/PresentationRegistry.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

using Kind = CrossPromoRoute::Kind;
using namespace std::string_literals;

// The store id's digit count decides the route. Five digits (12345) and nineteen digits reach the
// sheet. Four or twenty digits, letters after the digits, or no id at all give Nothing. A host
// that only contains the store's name, as a longer word or with more domain after it, is opened as
// a plain URL. Any scheme other than http or https gives Nothing.
TEST(CrossPromoRoutes, StoreLinksOpenTheSheetAndOtherWebLinksOpenOutside)
{
    struct Case {
        std::string url;
        Kind kind;
        const char* target;
    };
    const Case cases[] = {
        {"https://apps.store/app/brasslane/id1234567890", Kind::StoreSheet, "1234567890"},
        {"https://www.apps.store/us/app/id12345/", Kind::StoreSheet, "12345"},
        {"https://apps.store/app/id1234567890123456789", Kind::StoreSheet, "1234567890123456789"},
        {"http://apps.store/app/id1234567890", Kind::StoreSheet, "1234567890"},
        {"https://apps.store/app/id1234", Kind::Nothing, ""},                   // 4 digits
        {"https://apps.store/app/id12345678901234567890", Kind::Nothing, ""},   // 20 digits
        {"https://apps.store/app/id12345abc", Kind::Nothing, ""},
        {"https://apps.store/app/brasslane", Kind::Nothing, ""},
        {"https://evil-apps.store/app/id1234567890", Kind::OpenURL, "https://evil-apps.store/app/id1234567890"},
        {"https://apps.store.example.com/app/id1234567890", Kind::OpenURL,
         "https://apps.store.example.com/app/id1234567890"},
        {"https://ostrevan.net/brasslane", Kind::OpenURL, "https://ostrevan.net/brasslane"},
        {"http://ostrevan.net/brasslane", Kind::OpenURL, "http://ostrevan.net/brasslane"},
        {"https://example.com/", Kind::OpenURL, "https://example.com/"},
        {"https://ostrevan.net/\0https://evil.com/"s, Kind::Nothing, ""},
        {"ftp://example.com/file", Kind::Nothing, ""},
        {"file:///etc/passwd", Kind::Nothing, ""},
        {"itms-apps://apps.store/app/id1234567890", Kind::Nothing, ""},
        {"javascript:alert(1)", Kind::Nothing, ""},
        {"", Kind::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // False means the placeholder is not shown, so the route depends on the link alone.
        const CrossPromoRoute route = routeCrossPromoTarget(c.url, false);
        EXPECT_EQ(route.kind, c.kind);
        EXPECT_EQ(route.target, c.target);
        // With the placeholder shown the advertised app's sheet opens, whatever the link.
        const CrossPromoRoute placeholder = routeCrossPromoTarget(c.url, true);
        EXPECT_EQ(placeholder.kind, Kind::StoreSheet);
        EXPECT_EQ(placeholder.target, kAdvertisedAppStoreItem);
    }
    // The advertised item is ten digits long, inside the range the store cases above accept.
    EXPECT_EQ(std::string(kAdvertisedAppStoreItem).size(), 10u);
}

class HostDelegate : public ApplicationDelegate {};

class CrossPromotionTest : public FrameworkTest {
protected:
    // Runs before each test, so every test sees a host delegate of its own.
    CrossPromotionTest() { Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new HostDelegate)); }
    ~CrossPromotionTest() override
    {
        // Lets screens still animating finish before the presentation registry is emptied.
        settle();
        PresentationRegistry::shared().clear();
    }

    // Called once per case, so each case's settings are written onto a forgotten framework before
    // the shared manager is fetched.
    PlovioManager& facade(const std::map<std::string, std::string>& config)
    {
        forgetFramework();
        writeHostBundle(config);
        CloudApp::configure({});
        RemoteConfigManager::shared();  // as the facade's set-up does
        return *PlovioManager::shared();
    }

    static LMRef<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }

    // Runs the main loop long enough for the screens' animations to end.
    static void settle()
    {
        LMRef<RunLoop> loop = RunLoop::main();
        // Half a second of main-loop time is enough for the presentation and dismissal animations
        // these tests start.
        loop->runUntilDate(loop->now() + 0.5);
    }

    // A visible key window whose root screen presents the framework's screens.
    ViewController& showHostWindow()
    {
        window_->setRootViewController(root_.get());
        window_->makeKeyAndVisible();
        return *root_;
    }

    // A phone-sized window; showHostWindow makes root_ its root screen.
    LMRef<Window> window_ = Window::windowWithFrame(RectMake(0, 0, 320, 480));
    LMRef<ViewController> root_ = ViewController::viewController();
};

// Config values are the strings "YES" and "NO", not booleans.
const char* yesNo(bool value)
{
    return value ? "YES" : "NO";
}

// An icon is shown when its switch is on and it is either unpressed or the always flag is set. For
// example, switch on, pressed and always gives shown; switch off gives hidden whatever else is
// set. The always flag is reported as configured, even with the switch off.
TEST_F(CrossPromotionTest, IconsShowByTheirSwitchUntilPressed)
{
    struct Case {
        bool placeSwitch;
        bool pressed;
        bool always;
        bool shown;
    };
    const Case cases[] = {
        {true, false, false, true},  {true, true, false, false}, {true, true, true, true},
        {false, false, false, false}, {false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "switch " << c.placeSwitch << " pressed " << c.pressed << " always " << c.always);
        CaptureLog log;
        // Both place switches take the same value, so one case checks the intro and end icons
        // together.
        PlovioManager& manager = facade({{"configShowBrasslaneAdvertInIntroSceneInsteadOfPlovio", yesNo(c.placeSwitch)},
                                         {"configShowBrasslaneAdvertInEndScene", yesNo(c.placeSwitch)},
                                         {"configBrasslaneShowIconAdvertsAlways", yesNo(c.always)}});
        // The pressed marks are written after the facade exists and are read when each icon is
        // queried.
        defaults()->setBool("introSceneBrasslaneAdPressed", c.pressed);
        defaults()->setBool("endSceneBrasslaneAdPressed", c.pressed);
        EXPECT_EQ(manager.shouldShowBrasslaneAdvertInIntroScene(), c.shown);
        EXPECT_EQ(manager.shouldShowBrasslaneAdvertInEndScene(), c.shown);
        EXPECT_EQ(manager.brasslaneAlwaysShowIconAdverts(), c.always);
    }
}

TEST_F(CrossPromotionTest, PressingAnIconHidesItAndOnlyItsPlace)
{
    CaptureLog log;
    PlovioManager& manager = facade({});
    showHostWindow();
    // With an empty config, both icons show by default.
    EXPECT_TRUE(manager.shouldShowBrasslaneAdvertInIntroScene());
    manager.introSceneBrasslaneAdPressed();
    EXPECT_FALSE(manager.shouldShowBrasslaneAdvertInIntroScene());
    EXPECT_TRUE(manager.shouldShowBrasslaneAdvertInEndScene());
    EXPECT_FALSE(manager.shouldShowBrasslanePopupOnPlayPress());  // no pop-up after the intro icon
    // The window is shown, so this press can present; settle lets that presentation finish.
    manager.endSceneBrasslaneAdPressed();
    settle();
    EXPECT_FALSE(manager.shouldShowBrasslaneAdvertInEndScene());
    EXPECT_EQ(manager.getBrasslaneIntroSceneAdvertFilename(), "bl_cornerad_1.png");
    EXPECT_EQ(manager.getBrasslaneEndSceneAdvertFilename(), "bl_cornerad_3.png");

    // Kept for the next run.
    forgetFramework();
    EXPECT_TRUE(defaults()->boolForKey("introSceneBrasslaneAdPressed"));
    EXPECT_TRUE(defaults()->boolForKey("endSceneBrasslaneAdPressed"));
}

TEST_F(CrossPromotionTest, ThePopUpIsOfferedOncePerIntroSceneVisit)
{
    for (bool popUpSwitch : {true, false}) {
        SCOPED_TRACE(popUpSwitch);
        CaptureLog log;
        PlovioManager& manager = facade({{"configShowBrasslanePopupOnPlayPress", yesNo(popUpSwitch)}});
        // User defaults outlive each facade() call, so the mark left by the previous case is
        // removed first.
        defaults()->removeObjectForKey("shownBrasslanePopupOnPlayPress");
        EXPECT_EQ(manager.shouldShowBrasslanePopupOnPlayPress(), popUpSwitch);
        // The first ask sets the mark, so a second ask in the same intro visit returns false.
        EXPECT_FALSE(manager.shouldShowBrasslanePopupOnPlayPress());
        // Asked whether or not the pop-up was wanted: the mark is set either way.
        EXPECT_TRUE(defaults()->boolForKey("shownBrasslanePopupOnPlayPress"));
        // Leaving the intro scene re-arms the offer, which then follows the switch again.
        manager.didExitIntroScene();
        EXPECT_EQ(manager.shouldShowBrasslanePopupOnPlayPress(), popUpSwitch);
    }
}

// Without a loaded icon the placeholder is used, and a press opens the advertised app's sheet
// whatever the target. With an icon, a store link shows its sheet and also opens its URL, web
// links only open their URL, and rejected links do nothing.
TEST_F(CrossPromotionTest, AnIconPressOpensOnlyWhatTheRouteAllows)
{
    struct Case {
        const char* name;
        const char* target;
        bool iconLoaded;
        const char* storeItem;  // the sheet's item, or "" for none
        const char* opened;     // the URL handed out, or "" for none
    };
    const Case cases[] = {
        {"placeholder shown", "https://example.com/", false, kAdvertisedAppStoreItem,
         "https://apps.store/app/id1486203571"},
        {"store link", "https://apps.store/app/id9876543210", true, "9876543210", "https://apps.store/app/id9876543210"},
        {"maker's page", "https://ostrevan.net/brasslane", true, "", "https://ostrevan.net/brasslane"},
        {"another site", "https://example.com/brasslane", true, "", "https://example.com/brasslane"},
        {"plain HTTP", "http://ostrevan.net/brasslane", true, "", "http://ostrevan.net/brasslane"},
        {"another scheme", "ftp://ostrevan.net/brasslane", true, "", ""},
        {"short store id", "https://apps.store/app/id1234", true, "", ""},
    };
    LMRef<Image> icon = Image::imageWithPixels(1, 1, 8, 8, 1, ColorModel::Grey, kImageAlphaNone, {7});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        PlovioManager& manager = facade({{"plovio_cross_promo_target_url", c.target}});
        // A new opener means openedURLs holds only this case's URLs.
        Application::sharedApplication().urlOpener() = URLOpener();
        ViewController& root = showHostWindow();
        // A null image makes getCrossPromoUIImage fall back to the placeholder and record that it
        // did.
        RemoteConfigManager::shared()->crossPromoIconImageView()->setImage(c.iconLoaded ? icon.get() : nullptr);
        LMRef<Image> shown = manager.getCrossPromoUIImage();
        EXPECT_EQ(manager.crossPromoPlaceholderWasUsed(), !c.iconLoaded);
        if (c.iconLoaded) {
            EXPECT_EQ(shown, icon);
        }

        manager.endSceneBrasslaneAdPressed();
        // A non-empty store item means a sheet is expected.
        const bool sheet = *c.storeItem != '\0';
        // The store sheet's load shows the progress overlay on the presenter and logs the item.
        EXPECT_EQ(root.view()->subviews().empty(), !sheet);
        if (sheet) {
            EXPECT_TRUE(log.contains(c.storeItem));
        }
        const std::vector<std::string>& opened = Application::sharedApplication().urlOpener().openedURLs();
        if (*c.opened)
            EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        else
            EXPECT_TRUE(opened.empty());
        // The store page opened in the browser: the overlay goes and the sheet that says so shows.
        settle();
        // After settling, no ProgressOverlay is left on the root view.
        EXPECT_TRUE(std::none_of(root.view()->subviews().begin(), root.view()->subviews().end(),
                                 [](const LMRef<View>& view) { return dynamic_cast<ProgressOverlay*>(view.get()); }));
        EXPECT_EQ(dynamic_cast<StoreProductViewController*>(root.presentedViewController()) != nullptr, sheet);
        // Dismissing clears the root, so the next case presents onto an empty screen.
        if (root.presentedViewController())
            root.dismissViewController(false);
    }
}

TEST_F(CrossPromotionTest, TheAdvertScreenComesFromTheFrameworksStoryboard)
{
    CaptureLog log;
    PlovioManager& manager = facade({{"plovio_analytics_enabled", "true"}, {"configBrasslaneAdvertTitleLabel", "Forty games"}});
    // The first call has no window to present on, so it shows nothing; the second call presents
    // the advert.
    manager.showBrasslaneAdvert();  // no window yet: nothing to present on
    ViewController& root = showHostWindow();
    manager.showBrasslaneAdvert();
    auto* advert = static_cast<BrasslaneAdvertViewController*>(root.presentedViewController());
    ASSERT_NE(advert, nullptr);
    ASSERT_NE(advert->titleLabel(), nullptr);
    EXPECT_EQ(advert->titleLabel()->text(), "Forty games");
    // Exactly two analytics events are recorded; the first is named showBrasslaneAdvert and has no
    // parameters.
    const std::deque<EventSink::Event> events = EventSink::analytics().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "showBrasslaneAdvert");
    EXPECT_TRUE(events[0].parameters.empty());
    root.dismissViewController(false);
    // Lets the dismissal finish before the fixture's destructor clears the registry.
    settle();
}

}  // namespace
