/*
 * Tests the menu item classes through their public calls: a plain item's hit box and callbacks, a
 * label item's zoom and grey-out, a sprite item's choice of visible node, and a toggle that cycles
 * through sub-items. Actions advance only through the fixture's frame steps, so each zoom check
 * lists its steps explicitly. Callbacks write into local journals or flags that the assertions
 * read afterwards.
 */
#include "MenuTestSupport.h"

#include "menus/LMMenuItemLabel.h"
#include "menus/LMMenuItemSprite.h"
#include "menus/LMMenuItemToggle.h"
#include "sprites/LMSprite.h"

#include "TestSupport.h"

namespace {

// A coloured node standing in for a sprite image.
LMRef<TextNode> image(double width = 30, double height = 20)
{
    return TextNode::make(SizeMake(width, height));
}

} // namespace

TEST(MenuItemTest, RectIsTheBoxAroundTheAnchorInParentPoints)
{
    // The expected rect puts the position at the box centre: 100 - 40 / 2 = 80 and 50 - 20 / 2 =
    // 40.
    LMRef<LMMenuItem> item = LMMenuItem::itemWithTarget(nullptr, {});
    item->setPosition(PointMake(100, 50));
    item->setContentSize(SizeMake(40, 20));
    EXPECT_EQ(item->rect(), RectMake(80, 40, 40, 20));
    EXPECT_LM_ASSERT(item->init(), "MenuItemInit: Init not supported.");
}

TEST(MenuItemTest, SelectorGetsTheSenderOnlyWhenItTakesOne)
{
    CallLog journal;
    LMRef<CallTarget> target = CallTarget::make(journal);
    LMRef<LMMenuItem> plain = LMMenuItem::itemWithTarget(target.get(), LM_SELECTOR(CallTarget, tapped));
    LMRef<LMMenuItem> withSender = LMMenuItem::itemWithTarget(target.get(), LM_SELECTOR(CallTarget, tappedBy));
    // An item with no target and no selector must accept activate without doing anything.
    LMRef<LMMenuItem> silent = LMMenuItem::itemWithTarget(nullptr, {});
    LMObject* blockSender = nullptr;
    LMRef<LMMenuItem> block = LMMenuItem::itemWithBlock([&](LMObject* sender) { blockSender = sender; });

    plain->activate();
    withSender->activate();
    silent->activate();
    block->activate();
    // After disabling, a further activate adds nothing to the journal, which is why only two
    // entries are expected.
    withSender->setIsEnabled(false);
    withSender->activate();

    EXPECT_EQ(journal, (CallLog{"tapped", "tapped by"}));
    // Only the selector that takes an argument records a sender, so the list holds just that item.
    EXPECT_EQ(target->senders, std::vector<LMMenuItem*>{withSender.get()});
    EXPECT_EQ(blockSender, block.get());
}

TEST(MenuItemTest, ItemSurvivesACallbackThatDropsIt)
{
    LMRef<LMNode> parent = LMNode::node();
    bool called = false;
    // The callback clears the parent with cleanup, which removes the item from the tree while its
    // activate is still running.
    LMRef<LMMenuItem> item = LMMenuItem::itemWithBlock([&](LMObject*) {
        parent->removeAllChildrenWithCleanup(true);
        called = true;
    });
    parent->addChild(item.get());
    LMMenuItem* raw = item.get();
    item = nullptr;  // the parent holds the only reference now
    raw->activate(); // would read a freed item after the call without the item keeping itself alive
    EXPECT_TRUE(called);
}

class MenuItemLabelTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        label = TextNode::make(SizeMake(40, 12));
        // The item's content size is taken from the label, as the first test checks.
        item = LMMenuItemLabel::itemWithLabel(label.get());
        item->onEnter();
    }
    LMRef<TextNode> label;
    LMRef<LMMenuItemLabel> item;
};

TEST_F(MenuItemLabelTest, ZoomsWhileSelectedWithoutCreepingUp)
{
    EXPECT_EQ(item->contentSize(), SizeMake(40, 12));
    EXPECT_EQ(label->anchorPoint(), PointZero);
    item->selected();
    // A zero step followed by 0.05 s leaves the zoom under way, so the second selected call
    // arrives while the scale lies between 1 and 1.2.
    frame(0);
    frame(0.05f);
    item->selected(); // again while zooming in: the base scale stays 1
    frame(0);
    frame(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    item->unselected();
    frame(0);
    frame(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
}

TEST_F(MenuItemLabelTest, DisabledLabelTurnsGreyAndGetsItsColourBack)
{
    item->setIsEnabled(false);
    // The grey is set on the label itself, and re-enabling gives back the label's own starting
    // colour (10, 20, 30) from TextNode.
    EXPECT_EQ(label->color(), (lmColor3B{126, 126, 126}));
    item->selected(); // a disabled item does not zoom
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    item->setIsEnabled(true);
    EXPECT_EQ(label->color(), (lmColor3B{10, 20, 30}));
    // TextNode sizes itself at 10 points per character, so "abcdef" gives 60 × 10, and the item
    // follows that size.
    item->setString("abcdef");
    EXPECT_EQ(item->contentSize(), SizeMake(60, 10));
}

TEST(MenuItemSpriteTest, ShowsTheNodeOfItsState)
{
    LMRef<TextNode> normal = image(), selected = image(), disabled = image();
    LMRef<LMMenuItemSprite> item = LMMenuItemSprite::itemFromNormalSprite(normal.get(), selected.get(), disabled.get());
    // The item takes the normal node's size.
    EXPECT_EQ(item->contentSize(), SizeMake(30, 20));
    const auto shown = [&] {
        return std::vector<bool>{normal->visible(), selected->visible(), disabled->visible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    item->setIsEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // Opacity set on the item reaches the disabled node now shown, and the same value is read back
    // from the item.
    item->setOpacity(77);
    EXPECT_EQ(disabled->opacity(), 77);
    EXPECT_EQ(item->opacity(), 77);

    LMRef<TextNode> lone = image();
    // Only a normal node is given here, so selecting and disabling are checked without the other
    // two nodes.
    LMRef<LMMenuItemSprite> single = LMMenuItemSprite::itemFromNormalSprite(lone.get(), nullptr);
    single->selected();
    EXPECT_TRUE(lone->visible()) << "without a selected node the normal node stays";
    single->setIsEnabled(false);
    EXPECT_TRUE(lone->visible());
}

TEST(MenuItemToggleTest, StepsBeforeCallingItsTarget)
{
    CallLog journal;
    LMRef<LMMenuItem> a = LMMenuItemSprite::itemFromNormalSprite(image(10, 10).get(), nullptr);
    LMRef<LMMenuItem> b = LMMenuItemSprite::itemFromNormalSprite(image(20, 8).get(), nullptr);
    LMRef<LMMenuItem> c = LMMenuItemSprite::itemFromNormalSprite(image(30, 6).get(), nullptr);
    LMMenuItemToggle* seen = nullptr;
    std::vector<uint64_t> indexes;
    LMRef<LMMenuItemToggle> toggle = LMMenuItemToggle::itemWithBlock(
        [&](LMObject* sender) {
            seen = static_cast<LMMenuItemToggle*>(sender);
            indexes.push_back(seen->selectedIndex());
        },
        {a.get(), b.get(), c.get()});
    EXPECT_EQ(toggle->selectedItem(), a.get());
    // Each activate moves to the next sub-item before the block runs, so the block reads 1, 2, 0,
    // 1: after the last item the index wraps to 0.
    for (int i = 0; i < 4; ++i)
        toggle->activate();
    EXPECT_EQ(indexes, (std::vector<uint64_t>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->selectedItem(), b.get());
    // Only the selected sub-item is a child of the toggle; the previously selected a has been
    // removed.
    EXPECT_EQ(b->parent(), toggle.get());
    EXPECT_EQ(a->parent(), nullptr);
    // The toggle takes the selected item's size, 20 × 8, and places that item at its centre (10,
    // 4).
    EXPECT_EQ(toggle->contentSize(), SizeMake(20, 8));
    EXPECT_EQ(b->position(), PointMake(10, 4));
    toggle->setIsEnabled(false);
    // Disabling the toggle also reaches sub-items that are not selected, such as c.
    EXPECT_FALSE(c->isEnabled());

    // An empty item list is refused by an assertion.
    EXPECT_LM_ASSERT(LMMenuItemToggle::itemWithTarget(nullptr, {}, {}), "MenuItemToggle: at least one item is needed");
}
