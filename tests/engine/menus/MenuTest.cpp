/*
 * Drives an LMMenu inside a running scene with synthetic touches and checks which items are
 * selected, unselected and activated, and in what order. LoggingItem records each of those calls
 * in a shared journal, so each expected journal spells out the full sequence. The MenuTest fixture
 * places two such items left and right of the menu origin and sends touches through the shared
 * dispatcher, reusing one Touch across the phases of a gesture. MenuLayoutTest builds menus from
 * item heights to check the alignment positions and the count assertions.
 */
#include "MenuTestSupport.h"

#include "menus/LMMenu.h"
#include "menus/LMMenuItemSprite.h"
#include "scenes/LMScene.h"

#include "TestSupport.h"
#include "app/Application.h"

namespace {

// An item of the given size whose call-backs journal "<name> selected" and so on.
class LoggingItem : public LMMenuItem {
public:
    static LMRef<LoggingItem> make(CallLog& journal, std::string name, Size size)
    {
        // The constructor is private, so items are made only here, with no target and no selector.
        auto item = LMRef<LoggingItem>::adopt(new LoggingItem(journal, std::move(name)));
        item->initWithTarget(nullptr, {});
        item->setContentSize(size);
        return item;
    }
    void selected() override
    {
        // The base call runs first, so the item's selected state is already updated when the entry
        // is written.
        LMMenuItem::selected();
        journal_.push_back(name_ + " selected");
    }
    void unselected() override
    {
        LMMenuItem::unselected();
        journal_.push_back(name_ + " unselected");
    }
    void activate() override
    {
        // The base activate is not called, so activating only writes the journal and runs
        // onActivate.
        journal_.push_back(name_ + " activate");
        if (onActivate)
            onActivate();
    }
    // An optional hook that runs after the journal entry; one test uses it to remove the menu from
    // inside an activation.
    std::function<void()> onActivate;

private:
    LoggingItem(CallLog& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // A reference to the test's journal, which must outlive the item.
    CallLog& journal_;
    std::string name_;
};

class MenuTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The status bar is hidden before the menu is built, because a menu's position depends on
        // the bar when the menu is made: (24, 16) here against (24, 6) with the bar shown.
        Application::sharedApplication().setStatusBarHidden(true);
        left = LoggingItem::make(journal, "left", SizeMake(10, 10));
        right = LoggingItem::make(journal, "right", SizeMake(10, 10));
        menu = LMMenu::menuWithItems({left.get(), right.get()});
        // The menu's origin is the window's centre (24, 16): left covers x 4..14, right 34..44,
        // both y 11..21 (in the view's downward y, 11..21 as well).
        left->setPosition(PointMake(-15, 0));
        right->setPosition(PointMake(15, 0));
        scene = LMScene::node();
        scene->addChild(menu.get());
        // The scene is run and drawn once, so the menu is in a running scene before any touch
        // arrives.
        director_->runWithScene(scene.get());
        director_->drawScene();
    }
    void TearDown() override
    {
        // The application is shared between tests, so the status bar is shown again for the next
        // one.
        Application::sharedApplication().setStatusBarHidden(false);
        MenuFixture::TearDown();
    }

    // The touch dispatcher's road: the menu is its highest-priority delegate.
    void touch(TouchPhase phase, Point location)
    {
        // The first phase of a gesture creates the touch, and later phases move that same touch,
        // so the menu sees one finger throughout.
        if (!finger)
            finger = Touch::touchInView(nullptr, location);
        else
            finger->moveTo(location, 0);
        finger->setPhase(phase);
        const TouchSet set{finger.get()};
        LMTouchDispatcher* dispatcher = LMTouchDispatcher::sharedDispatcher();
        switch (phase) {
        case TouchPhase::Began: dispatcher->touchesBegan(set, nullptr); break;
        case TouchPhase::Moved: dispatcher->touchesMoved(set, nullptr); break;
        case TouchPhase::Ended: dispatcher->touchesEnded(set, nullptr); break;
        default: dispatcher->touchesCancelled(set, nullptr); break;
        }
        // Dropping the touch after it ends or is cancelled makes the next Began start a new
        // gesture.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            finger = nullptr;
    }

    CallLog journal;
    LMRef<LoggingItem> left, right;
    LMRef<LMMenu> menu;
    LMRef<LMScene> scene;
    LMRef<Touch> finger;
};

} // namespace

TEST_F(MenuTest, SitsAtTheWindowCentreBelowTheStatusBar)
{
    // The origin (24, 16) is the centre of the 48 × 32 window.
    EXPECT_EQ(menu->position(), PointMake(24, 16));
    Application::sharedApplication().setStatusBarHidden(false);
    LMRef<LMMenu> second = LMMenu::menuWithItems({});
    // With the status bar shown, a new menu sits 10 points lower, at (24, 6).
    EXPECT_EQ(second->position(), PointMake(24, 6));
    // Its content size is the whole window.
    EXPECT_EQ(second->contentSize(), SizeMake(kWidth, kHeight));
    EXPECT_LM_ASSERT(second->init(), "LMMenu: Init not supported.");
    EXPECT_LM_ASSERT(second->addChild(LMNode::node().get()), "Menu only supports MenuItem objects as children");
}

TEST_F(MenuTest, PressMoveOutAndBackThenRelease)
{
    // (8, 15) lies in left's box (x 4..14, y 11..21), and (25, 15) lies between the two items, so
    // the moves leave left and then re-enter it.
    touch(TouchPhase::Began, PointMake(8, 15));
    touch(TouchPhase::Moved, PointMake(25, 15));
    touch(TouchPhase::Moved, PointMake(9, 16));
    // Releasing over the item unselects it before activating it, as the last two journal entries
    // show.
    touch(TouchPhase::Ended, PointMake(9, 16));
    EXPECT_EQ(journal, (CallLog{"left selected", "left unselected", "left selected", "left unselected",
                                "left activate"}));
    EXPECT_EQ(menu->state(), kLMMenuStateWaiting);
}

TEST_F(MenuTest, SlidingToAnotherItemActivatesThatOne)
{
    touch(TouchPhase::Began, PointMake(8, 15));
    // Moving straight from left to right unselects the old item before selecting the new one.
    touch(TouchPhase::Moved, PointMake(40, 15));
    touch(TouchPhase::Ended, PointMake(40, 15));
    EXPECT_EQ(journal, (CallLog{"left selected", "left unselected", "right selected", "right unselected",
                                "right activate"}));
}

TEST_F(MenuTest, ReleasingOverEmptySpaceOrCancellingActivatesNothing)
{
    touch(TouchPhase::Began, PointMake(8, 15));
    touch(TouchPhase::Moved, PointMake(25, 15));
    // Ending over empty space activates nothing, and cancelling on right only unselects it.
    touch(TouchPhase::Ended, PointMake(25, 15));
    touch(TouchPhase::Began, PointMake(40, 15));
    touch(TouchPhase::Cancelled, PointMake(40, 15));
    EXPECT_EQ(journal, (CallLog{"left selected", "left unselected", "right selected", "right unselected"}));
    EXPECT_EQ(menu->state(), kLMMenuStateWaiting);
    EXPECT_FALSE(left->isSelected());
}

TEST_F(MenuTest, HiddenOrDisabledItemsAreNotHitAndTheOneBehindIs)
{
    // A third item over the left one, later in child order.
    LMRef<LoggingItem> behind = LoggingItem::make(journal, "behind", SizeMake(10, 10));
    behind->setPosition(PointMake(-15, 0));
    // Z order 5 puts behind later in child order. With both items hit, the menu still answers
    // left; only once left is disabled does the touch fall through to behind.
    menu->addChild(behind.get(), 5);
    LMRef<Touch> owned = Touch::touchInView(nullptr, PointMake(8, 15));
    Touch* probe = owned.get();
    EXPECT_EQ(menu->itemForTouch(probe), left.get());
    left->setIsEnabled(false);
    EXPECT_EQ(menu->itemForTouch(probe), behind.get());
    behind->setVisible(false);
    // With left disabled and behind hidden, no item is hit.
    EXPECT_EQ(menu->itemForTouch(probe), nullptr);
    scene->setVisible(false);
    left->setIsEnabled(true);
    // Left is enabled again so that only the invisible scene can explain why the touch is refused.
    EXPECT_FALSE(menu->lmTouchBegan(probe, nullptr)) << "an invisible ancestor hides the menu";
}

TEST_F(MenuTest, SecondFingerIsRefusedWhileOneIsTracked)
{
    touch(TouchPhase::Began, PointMake(8, 15));
    LMRef<Touch> second = Touch::touchInView(nullptr, PointMake(40, 15));
    // The menu is tracking the first finger, so the second is refused and the selection stays on
    // left.
    EXPECT_FALSE(menu->lmTouchBegan(second.get(), nullptr));
    EXPECT_EQ(menu->selectedItem(), left.get());
    // A new menu that is waiting for a touch asserts on an end it never began.
    EXPECT_LM_ASSERT(LMMenu::menuWithItems({})->lmTouchEnded(second.get(), nullptr),
                     "[Menu lmTouchEnded] -- invalid state");
}

TEST_F(MenuTest, MenuSurvivesAnItemThatRemovesIt)
{
    // The hook captures a raw pointer, so it holds no reference to the menu.
    left->onActivate = [raw = menu.get()] { raw->removeFromParentAndCleanup(true); };
    menu = nullptr; // the scene holds the only reference now
    touch(TouchPhase::Began, PointMake(8, 15));
    // The touch end must complete even though the menu loses its last reference during the
    // activation.
    touch(TouchPhase::Ended, PointMake(8, 15));
    EXPECT_EQ(journal, (CallLog{"left selected", "left unselected", "left activate"}));
    EXPECT_EQ(scene->children()->count(), 0u);
}

TEST_F(MenuTest, LeavingTheSceneWhileTrackingUnselects)
{
    touch(TouchPhase::Began, PointMake(8, 15));
    // Leaving the scene while an item is selected must unselect it and return the menu to waiting.
    menu->onExit();
    EXPECT_EQ(journal, (CallLog{"left selected", "left unselected"}));
    EXPECT_EQ(menu->state(), kLMMenuStateWaiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Entering again balances the onExit before the fixture tears the scene down.
    menu->onEnter();
}

class MenuLayoutTest : public MenuFixture {
protected:
    LMRef<LMMenu> menuOfHeights(std::initializer_list<double> heights)
    {
        // kept holds a reference to each item for the whole test, because items only receives raw
        // pointers.
        std::vector<LMMenuItem*> items;
        for (double height : heights) {
            kept.push_back(LoggingItem::make(journal, "item", SizeMake(10, height)));
            items.push_back(kept.back().get());
        }
        return LMMenu::menuWithItems(items);
    }
    Point positionOf(LMMenu& menu, uint64_t index)
    {
        // Child order matches the order of the heights passed to menuOfHeights.
        return static_cast<LMNode*>(menu.children()->objectAtIndex(index))->position();
    }
    CallLog journal;
    std::vector<LMRef<LoggingItem>> kept;
};

TEST_F(MenuLayoutTest, VerticalColumnAroundTheOrigin)
{
    LMRef<LMMenu> menu = menuOfHeights({20, 30, 40});
    // The expected positions fit a gap of 5 between items. The total is 20 + 30 + 40 + 2 × 5 =
    // 100, so the top is at 50 and the centres are 50 - 10 = 40, 40 - 10 - 5 - 15 = 10 and 10 - 15
    // - 5 - 20 = -30.
    menu->alignItemsVertically();
    EXPECT_EQ(positionOf(*menu, 0), PointMake(0, 40));
    EXPECT_EQ(positionOf(*menu, 1), PointMake(0, 10));
    EXPECT_EQ(positionOf(*menu, 2), PointMake(0, -30));
    // Widths 10 with padding 4: total 38, from x = -19.
    menu->alignItemsHorizontallyWithPadding(4);
    EXPECT_EQ(positionOf(*menu, 0), PointMake(-14, 0));
    EXPECT_EQ(positionOf(*menu, 2), PointMake(14, 0));
}

TEST_F(MenuLayoutTest, ColumnsSpreadEachRowAcrossTheWindow)
{
    // Window 48 wide; rows of 2 and 1 items 10 high: height 25, y from 12. Row 1: w = 16;
    // row 2: w = 24.
    LMRef<LMMenu> menu = menuOfHeights({10, 10, 10});
    menu->alignItemsInColumns({2, 1});
    // Row 1's items sit at -24 + 16 = -8 and -24 + 32 = 8; row 2's single item sits at -24 + 24 =
    // 0.
    EXPECT_EQ(positionOf(*menu, 0), PointMake(-8, 7));
    EXPECT_EQ(positionOf(*menu, 1), PointMake(8, 7));
    EXPECT_EQ(positionOf(*menu, 2), PointMake(0, -8));
}

TEST_F(MenuLayoutTest, RowsStackEachColumn)
{
    // Columns of 2 and 1 items 10 × 10: measured widths 10 and 10 (total -10 + 20 + 20 = 30),
    // heights 25 and 10. Column 1 at x = -15 + 5 from y = (32 + 25) / 2 = 28.5, stepping 20;
    // column 2 at x = -15 + 15 + 5 from y = (32 + 10) / 2 = 21. Window height 32.
    LMRef<LMMenu> menu = menuOfHeights({10, 10, 10});
    menu->alignItemsInRows({2, 1});
    EXPECT_EQ(positionOf(*menu, 0), PointMake(-10, 12.5));
    EXPECT_EQ(positionOf(*menu, 1), PointMake(-10, -7.5));
    EXPECT_EQ(positionOf(*menu, 2), PointMake(5, 5));
}

TEST_F(MenuLayoutTest, CountsThatDoNotMatchTheItemsFail)
{
    LMRef<LMMenu> menu = menuOfHeights({10, 10, 10});
    const std::string tooMany = "Too many menu items for the amount of rows/columns.";
    const std::string tooFew = "Too many rows/columns for available menu items.";
    // {1, 1} places only 2 of the 3 items and {2, 2} asks for 4. {0, 3} totals 3, but a zero count
    // on a row is refused on its own.
    EXPECT_LM_ASSERT(menu->alignItemsInColumns({1, 1}), tooMany);
    EXPECT_LM_ASSERT(menu->alignItemsInColumns({2, 2}), tooFew);
    EXPECT_LM_ASSERT(menu->alignItemsInColumns({0, 3}), "Can't have zero columns on a row");
    // The same checks hold for rows: {2} leaves one item over, and {4} needs one more item than
    // there is.
    EXPECT_LM_ASSERT(menu->alignItemsInRows({2}), tooMany);
    EXPECT_LM_ASSERT(menu->alignItemsInRows({4}), tooFew);
    EXPECT_LM_ASSERT(menu->alignItemsInRows({0}), "Can't have zero rows on a column");
}
