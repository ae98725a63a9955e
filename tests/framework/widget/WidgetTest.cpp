/*
 * Tests the side widget's tab: its placement, when it shows and hides, and what pressing it does.
 * Each configure call rewrites the host bundle settings, forgets the framework and sets it up
 * again. Tests can therefore change one setting while the rest keep working defaults. The tab is
 * placed on the left edge at a height taken from this app's catalogue entry and waits hidden. On
 * entering the intro scene it slides or fades in, but only when switched on and an icon exists; it
 * hides again on leaving, and pressing it opens the side menu.
 */
#include "../PromptScreenTest.h"

#include "widget/PlovioWidgetViewController.h"
#include "widget/WidgetPlacement.h"

#include "catalogue/AppIconCache.h"

#include "Log.h"
#include "ui/NavigationController.h"

#include <algorithm>
#include <filesystem>

namespace {

// One catalogue entry for `bundleId` at `y` of the screen height.
std::string catalogue(const char* bundleId, double y)
{
    // A raw-string JSON catalogue with one entry; %g prints the height fraction, for example 0.25,
    // and every other field is a placeholder value.
    return lmFormat(R"([{"bundleId": "%s", "url": "u", "iconFilename": "i.png", "appId": "1", "name": "n",
                        "urlScheme": "s", "everythingBundle": "e", "widgetYLocation": %g, "launchScreenTitle": "T"}])",
                    bundleId, y);
}

class WidgetTest : public PromptScreenTest {
protected:
    WidgetTest() { configure({}); }

    void configure(std::map<std::string, std::string> settings)
    {
        // insert keeps keys that are already present, so a caller's settings win and these act
        // only as defaults.
        settings.insert({"qvwidget_launch_app", "tintaro"});  // its icon comes with the framework
        settings.insert({"qvwidget_is_enabled", "true"});
        settings.insert({"plovio_apps", catalogue("net.plovio.grafona", 0.25)});
        settings.insert({"plovio_analytics_enabled", "true"});
        writeHostBundle(settings);
        // The framework is forgotten and set up again so it reads the rewritten bundle.
        forgetFramework();
        PlovioManager::shared()->setup();
        // Icons missing from the framework are asked of a closed loopback port, never the maker.
        PlovioManager::shared()->appIconCache().setStoreBaseURL("http://127.0.0.1:9");
    }

    // The widget's tab: the facade's, and the only view tagged 1111 in `parent`.
    View* addWidget(View* parent)
    {
        PlovioManager::shared()->addWidget();
        View* tab = PlovioManager::shared()->widgetView();
        EXPECT_NE(tab, nullptr);
        // Exactly one tagged view in the parent shows the tab was added once, and that a repeated
        // add replaced the old tab rather than adding a second.
        const auto tagged = std::count_if(parent->subviews().begin(), parent->subviews().end(),
                                          [](const LMRef<View>& view) { return view->tag() == 1111; });
        EXPECT_EQ(tagged, 1);
        return tab;
    }

    PlovioWidgetViewController* widgetScreen(ViewController& parent)
    {
        const auto& children = parent.childViewControllers();
        EXPECT_EQ(children.size(), 1u);
        // Answers null when there are no children instead of reading back() of an empty list; the
        // count check has already reported the failure.
        return children.empty() ? nullptr : dynamic_cast<PlovioWidgetViewController*>(children.back().get());
    }
};

TEST(WidgetTabCenter, SitsOnTheLeftEdgeAtTheCataloguesHeight)
{
    struct Case {
        double y;
        Point center;
    };
    // For a tab 72 wide on a 480-high screen, centre x is half the width, 36. Centre y is the
    // fraction times the height: 0.25 gives 120 and 0.9 gives 432. Zero and negative fractions
    // fall back to the middle, 240.
    const Case cases[] = {{0.25, {36, 120}}, {0.9, {36, 432}}, {0, {36, 240}}, {-1, {36, 240}}};
    for (const Case& c : cases)
        EXPECT_EQ(widgetTabCenter(72, 480, c.y), c.center) << c.y;
}

TEST_F(WidgetTest, TheTabWaitsHiddenAtItsPlace)
{
    struct Case {
        const char* name;
        std::string apps;
        double centerY;
    };
    const Case cases[] = {
        {"a quarter down", catalogue("net.plovio.grafona", 0.25), 120},
        {"zero is the middle", catalogue("net.plovio.grafona", 0), 240},
        {"no entry for this app", catalogue("net.plovio.other", 0.25), 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure({{"plovio_apps", c.apps}});
        View* tab = addWidget(root_->view());
        EXPECT_TRUE(tab->isHidden());
        // Centre x at half the tab width and an origin x of 0 together put the tab flush against
        // the left edge.
        EXPECT_EQ(tab->center(), (Point{tab->frame().size.width / 2, c.centerY}));
        EXPECT_EQ(tab->frame().origin.x, 0);
    }
}

TEST_F(WidgetTest, TheTabGoesOnTheRootsFirstChildAndAgainReplacesTheOldOne)
{
    LMRef<ViewController> child = ViewController::viewController();
    // Adding a child controller whose view sits on the root makes it the root's first child, where
    // the tab must go.
    root_->addChildViewController(child.get());
    root_->view()->addSubview(child->view());
    addWidget(child->view());
    PlovioWidgetViewController* first = widgetScreen(*child);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widgetView(), PlovioManager::shared()->widgetView());

    addWidget(child->view());
    // A second add makes a new widget screen; the count check inside widgetScreen shows the old
    // one was removed.
    EXPECT_NE(widgetScreen(*child), first);
}

TEST_F(WidgetTest, EnteringTheIntroSceneSlidesTheTabInWhenSwitchedOn)
{
    // Starts counting WidgetStatusUpdated posts; entering the intro scene must post exactly one.
    countStatusUpdates();
    View* tab = addWidget(root_->view());
    PlovioManager::shared()->didEnterIntroScene();
    EXPECT_EQ(statusUpdates_, 1);
    EXPECT_TRUE(PlovioManager::isInIntroScene());
    EXPECT_FALSE(tab->isHidden());
    // The slide starts one tab width, 72, to the left and ends at identity, fully opaque, after
    // the slide duration.
    EXPECT_EQ(tab->presentedTransform(), AffineTransformMakeTranslation(-72, 0));
    advance(PlovioManager::kWidgetSlideDuration);
    EXPECT_EQ(tab->presentedTransform(), AffineTransformIdentity);
    EXPECT_DOUBLE_EQ(tab->presentedAlpha(), 1.0);

    // Leaving the intro scene flag alone, a status update keeps the shown tab.
    PlovioManager::setInIntroScene(false);
    NotificationCenter::defaultCenter()->post("WidgetStatusUpdated");
    EXPECT_FALSE(tab->isHidden());
}

TEST_F(WidgetTest, WithTheSwitchOffOrNoIconTheTabStaysHidden)
{
    // Switching the widget off, or naming an app with no bundled icon, keeps the tab hidden either
    // way, though the status update is still posted.
    for (const char* setting : {"qvwidget_is_enabled", "qvwidget_launch_app"}) {
        SCOPED_TRACE(setting);
        configure({{setting, "no"}});
        countStatusUpdates();
        // Zeroed by hand so each pass counts only its own update.
        statusUpdates_ = 0;
        View* tab = addWidget(root_->view());
        PlovioManager::shared()->didEnterIntroScene();
        EXPECT_EQ(statusUpdates_, 1);
        EXPECT_TRUE(tab->isHidden());
    }
}

TEST_F(WidgetTest, AnIconThatArrivesLaterFadesTheTabIn)
{
    // An app with no icon in the framework keeps the tab hidden until an icon appears in the cache
    // folder.
    configure({{"qvwidget_launch_app", "later"}});
    View* tab = addWidget(root_->view());
    PlovioManager::shared()->didEnterIntroScene();
    EXPECT_TRUE(tab->isHidden());

    const std::string folder = AppIconCache::iconFolder();
    std::filesystem::create_directories(folder);
    // Copies the bundled icon into the cache folder under the file name the later app's icon uses,
    // as a download would.
    std::filesystem::copy_file(PlovioManager::shared()->frameworkBundle()->pathForImage("icon_tintaro", "png"),
                               folder + "/icon_later.png");
    NotificationCenter::defaultCenter()->post("MissingAppIconWasDownloaded");
    EXPECT_TRUE(tab->isHidden()) << "the icon is taken on the main queue";
    // Advancing by zero runs the queued main-queue work, which shows the tab and starts a fade
    // that is part-way after 0.25 seconds and done by 0.5.
    advance(0);
    EXPECT_FALSE(tab->isHidden());
    EXPECT_NE(widgetScreen(*root_)->widgetIcon()->image(), nullptr);
    advance(0.25);
    EXPECT_GT(tab->presentedAlpha(), 0.0);
    EXPECT_LT(tab->presentedAlpha(), 1.0);
    advance(0.25);
    EXPECT_DOUBLE_EQ(tab->presentedAlpha(), 1.0);
}

TEST_F(WidgetTest, LeavingTheIntroSceneHidesTheTabAndAllowsThePopUpAgain)
{
    // The pop-up flag is set first so the test can see leaving the intro scene clear it.
    UserDefaults::standardUserDefaults()->setBool("shownBrasslanePopupOnPlayPress", true);
    View* tab = addWidget(root_->view());
    PlovioManager::shared()->didEnterIntroScene();
    PlovioManager::shared()->didExitIntroScene();
    EXPECT_TRUE(tab->isHidden());
    EXPECT_FALSE(PlovioManager::isInIntroScene());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->boolForKey("shownBrasslanePopupOnPlayPress"));
}

TEST_F(WidgetTest, TheTabShowsTheCountdownAndOpensTheSideMenu)
{
    // With the next-launch timestamp at 100, the timer label shows the launched text instead of a
    // countdown.
    configure({{"qvwidget_next_app_launch_timestamp", "100"}});
    addWidget(root_->view());
    PlovioWidgetViewController* widget = widgetScreen(*root_);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->timerLabel()->text(), "Launched!");
    EXPECT_NE(widget->widgetIcon()->image(), nullptr);

    widget->widgetPressed();
    // The side menu is presented as a navigation controller with a screen on top; the press also
    // logs widgetPressed among its events.
    auto* menu = dynamic_cast<NavigationController*>(root_->presentedViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->topViewController(), nullptr);
    const std::vector<std::string> events = analyticsEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "widgetPressed"), events.end());
}

}  // namespace
