/*
 * Builds a full-window layer whose children must all be menu items, and lays them out around its
 * origin at the window's centre. Each layout first measures the items' total extent and then
 * places them from one edge, so the group ends up centred. Touch handling is a two-state machine:
 * lmTouchBegan claims a touch only while waiting and over an item, and the other handlers require
 * the tracking state. onExit resets a touch cut short by leaving the scene. Colour and opacity are
 * stored and pushed to each item that has a colour.
 */
#include "menus/LMMenu.h"

#include "director/LMDirector.h"
#include "nodes/LMDirectorHooks.h"
#include "touch/LMTouchDispatcher.h"

#include "Log.h"
#include "app/Application.h"

#include <algorithm>

namespace {

constexpr double kStatusBarThickness = 20;

// The status bar's short side: its height upright, its width in landscape.
double statusBarThickness()
{
    return Application::sharedApplication().isStatusBarHidden() ? 0 : kStatusBarThickness;
}

// Assertion messages shared by both grid layouts.
constexpr const char* kTooManyItems = "Too many menu items for the amount of rows/columns.";
constexpr const char* kTooManyRows = "Too many rows/columns for available menu items.";

} // namespace

LMRef<LMMenu> LMMenu::menuWithItems(const std::vector<LMMenuItem*>& items)
{
    return lmInit(new LMMenu, [&](LMMenu& menu) { return menu.initWithItems(items); });
}

bool LMMenu::init()
{
    // A menu without items is refused; only initWithItems yields a usable menu.
    LMAssert(false, "LMMenu: Init not supported.");
    return false;
}

bool LMMenu::initWithItems(const std::vector<LMMenuItem*>& items)
{
    if (!LMLayer::init())
        return false;
    setIsTouchEnabled(true);
    setIsRelativeAnchorPoint(false);
    setAnchorPoint(PointMake(0.5, 0.5));
    const Size window = LMDirector::sharedDirector()->winSize();
    setContentSize(window);
    // Centred in the part of the window below the status bar: a 320×480 window with the bar shown
    // puts the menu at (160, 230).
    setPosition(PointMake(window.width / 2, (window.height - statusBarThickness()) / 2));
    int64_t z = 0;
    for (LMMenuItem* item : items)
        addChild(item, z++);
    selectedItem_ = nullptr;
    state_ = kLMMenuStateWaiting;
    return true;
}

void LMMenu::addChild(LMNode* child, int64_t z, int64_t tag)
{
    // itemAt and the touch code cast every child to LMMenuItem without checking, so anything else
    // must be stopped here.
    LMAssert(dynamic_cast<LMMenuItem*>(child), "Menu only supports MenuItem objects as children");
    LMLayer::addChild(child, z, tag);
}

LMMenuItem* LMMenu::itemAt(uint64_t index) const
{
    return static_cast<LMMenuItem*>(children()->objectAtIndex(index));
}

uint64_t LMMenu::itemCount() const
{
    // Before the first child is added there may be no children array; that counts as no items.
    return children() ? children()->count() : 0;
}

// --- Layout -------------------------------------------------------------------------------------

void LMMenu::alignItemsVerticallyWithPadding(float padding)
{
    // Starting at minus the padding counts one padding fewer than items: heights 20, 30 and 20
    // with padding 5 give 80, and the centres land at 30, 0 and −30.
    float height = -padding;
    for (uint64_t i = 0; i < itemCount(); ++i)
        height += static_cast<float>(itemAt(i)->contentSize().height) * itemAt(i)->scaleY() + padding;
    float y = height / 2;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMMenuItem* item = itemAt(i);
        const float itemHeight = static_cast<float>(item->contentSize().height) * item->scaleY();
        item->setPosition(PointMake(0, y - itemHeight / 2));
        y -= itemHeight + padding;
    }
}

void LMMenu::alignItemsHorizontallyWithPadding(float padding)
{
    float width = -padding;
    for (uint64_t i = 0; i < itemCount(); ++i)
        width += static_cast<float>(itemAt(i)->contentSize().width) * itemAt(i)->scaleX() + padding;
    float x = -width / 2;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMMenuItem* item = itemAt(i);
        const float itemWidth = static_cast<float>(item->contentSize().width) * item->scaleX();
        item->setPosition(PointMake(x + itemWidth / 2, 0));
        x += itemWidth + padding;
    }
}

// Heights are measured with a spacing of 5 and placed with 5; sizes ignore the items' scale.
void LMMenu::alignItemsInColumns(const std::vector<uint64_t>& columns)
{
    // First pass: each row's tallest item plus 5, starting at −5. Counts {2, 1} with heights 20,
    // 30, 40 give −5 + 35 + 45 = 75.
    int64_t height = -5;
    uint64_t row = 0, rowHeight = 0, occupied = 0;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMAssert(row < columns.size(), "%s", kTooManyItems);
        LMAssert(columns[row] != 0, "Can't have zero columns on a row");
        rowHeight = static_cast<uint64_t>(std::max(static_cast<double>(rowHeight), itemAt(i)->contentSize().height));
        if (++occupied >= columns[row]) {
            height += static_cast<int64_t>(rowHeight) + 5;
            occupied = rowHeight = 0;
            ++row;
        }
    }
    // A row left part-filled means the counts ask for more items than there are.
    LMAssert(occupied == 0, "%s", kTooManyRows);

    const Size window = LMDirector::sharedDirector()->winSize();
    // Integer halving: 75 gives a top of 37, so the example's first-row items centre at 27 and 22,
    // and the second row starts at 2.
    int64_t y = height / 2;
    double w = 0, x = 0;
    row = rowHeight = occupied = 0;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMMenuItem* item = itemAt(i);
        const double itemHeight = item->contentSize().height;
        if (occupied == 0) {
            // Row k splits the window width into count + 1 equal steps: two items in a 480-wide
            // window sit at −80 and 80 from the centre.
            w = window.width / static_cast<double>(columns[row] + 1);
            x = w;
        }
        rowHeight = static_cast<uint64_t>(std::max(static_cast<double>(rowHeight), itemHeight));
        item->setPosition(PointMake(x - window.width / 2, static_cast<double>(y) - itemHeight / 2));
        x += w;
        if (++occupied >= columns[row]) {
            y -= static_cast<int64_t>(rowHeight) + 5;
            occupied = rowHeight = 0;
            ++row;
        }
    }
}

// Widths are measured with a spacing of 10 and advanced with 5; heights measured with 5 and
// placed with 10.
void LMMenu::alignItemsInRows(const std::vector<uint64_t>& rows)
{
    // First pass records each column's widest item and its stacked height (item heights plus 5
    // between them), and the total width with 10 between columns.
    std::vector<int64_t> columnWidths, columnHeights;
    int64_t width = -10, columnHeight = -5;
    uint64_t column = 0, columnWidth = 0, occupied = 0;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMAssert(column < rows.size(), "%s", kTooManyItems);
        LMAssert(rows[column] != 0, "Can't have zero rows on a column");
        const Size size = itemAt(i)->contentSize();
        columnWidth = static_cast<uint64_t>(std::max(static_cast<double>(columnWidth), size.width));
        columnHeight = static_cast<int64_t>(size.height + 5 + static_cast<double>(columnHeight));
        if (++occupied >= rows[column]) {
            columnWidths.push_back(static_cast<int64_t>(columnWidth));
            columnHeights.push_back(columnHeight);
            width += static_cast<int64_t>(columnWidth) + 10;
            occupied = columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }
    LMAssert(occupied == 0, "%s", kTooManyRows);

    const Size window = LMDirector::sharedDirector()->winSize();
    double x = static_cast<double>(-(width / 2));
    double y = 0;
    column = columnWidth = occupied = 0;
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMMenuItem* item = itemAt(i);
        const Size size = item->contentSize();
        if (occupied == 0)
            y = (window.height + static_cast<double>(columnHeights[column])) / 2;
        columnWidth = static_cast<uint64_t>(std::max(static_cast<double>(columnWidth), size.width));
        // Items are centred on half the column's recorded width, halved in integers, not on the
        // running maximum.
        item->setPosition(PointMake(x + static_cast<double>(columnWidths[column] / 2), y - window.height / 2));
        y -= size.height + 10;
        if (++occupied >= rows[column]) {
            x += static_cast<double>(columnWidth) + 5;
            occupied = columnWidth = 0;
            ++column;
        }
    }
}

// --- Touches ------------------------------------------------------------------------------------

void LMMenu::registerWithTouchDispatcher()
{
    LMTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kLMMenuTouchPriority, true);
}

LMMenuItem* LMMenu::itemForTouch(const Touch* touch) const
{
    // The touch goes to GL coordinates, then into each item's node space, where its box is (0, 0,
    // width, height); where items overlap, the first in child order wins.
    const Point location = lmDirectorConvertToGL(touch->locationInView());
    for (uint64_t i = 0; i < itemCount(); ++i) {
        LMMenuItem* item = itemAt(i);
        if (!item->visible() || !item->isEnabled())
            continue;
        const Point local = item->convertToNodeSpace(location);
        const Size size = item->contentSize();
        if (RectContainsPoint(RectMake(0, 0, size.width, size.height), local))
            return item;
    }
    return nullptr;
}

bool LMMenu::ancestorsVisible() const
{
    // A hidden ancestor hides the menu too, so its touches are refused even when the menu itself
    // is visible.
    for (const LMNode* node = parent(); node; node = node->parent()) {
        if (!node->visible())
            return false;
    }
    return true;
}

bool LMMenu::lmTouchBegan(Touch* touch, TouchEvent*)
{
    // Only one touch is tracked at a time: while tracking, a second finger is refused.
    if (state_ != kLMMenuStateWaiting || !visible() || !ancestorsVisible())
        return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_)
        return false;
    selectedItem_->selected();
    // Returning true claims the touch; the moved, ended and cancelled handlers assert this
    // tracking state.
    state_ = kLMMenuStateTrackingTouch;
    return true;
}

void LMMenu::lmTouchMoved(Touch* touch, TouchEvent*)
{
    LMAssert(state_ == kLMMenuStateTrackingTouch, "[Menu lmTouchMoved] -- invalid state");
    // Sliding off every item leaves no selection, so lifting there activates nothing.
    LMMenuItem* current = itemForTouch(touch);
    if (current == selectedItem_)
        return;
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_)
        selectedItem_->selected();
}

void LMMenu::lmTouchEnded(Touch*, TouchEvent*)
{
    LMAssert(state_ == kLMMenuStateTrackingTouch, "[Menu lmTouchEnded] -- invalid state");
    // The item's call-back may take the menu and the item out of the scene while it runs; the
    // menu is waiting by then, so leaving the scene does not unselect the item a second time.
    LMRef<LMMenu> keepMenu(this);
    LMRef<LMMenuItem> item(selectedItem_);
    state_ = kLMMenuStateWaiting;
    if (item) {
        // The item gets its unselected look back before its call-back, which may remove it.
        item->unselected();
        item->activate();
    }
}

void LMMenu::lmTouchCancelled(Touch*, TouchEvent*)
{
    LMAssert(state_ == kLMMenuStateTrackingTouch, "[Menu lmTouchCancelled] -- invalid state");
    if (selectedItem_)
        selectedItem_->unselected();
    state_ = kLMMenuStateWaiting;
}

template <class Apply>
void LMMenu::forEachColouredItem(Apply apply)
{
    for (uint64_t i = 0; i < itemCount(); ++i) {
        if (auto* colour = dynamic_cast<LMRGBAProtocol*>(itemAt(i)))
            apply(*colour);
    }
}

void LMMenu::setColor(lmColor3B color)
{
    // Stored so color() answers the last value even when no item takes it.
    color_ = color;
    forEachColouredItem([&](LMRGBAProtocol& item) { item.setColor(color); });
}

void LMMenu::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    forEachColouredItem([&](LMRGBAProtocol& item) { item.setOpacity(opacity); });
}

void LMMenu::onExit()
{
    // Otherwise the menu would stay tracking after it leaves the scene, and lmTouchBegan would
    // refuse every later touch.
    if (state_ == kLMMenuStateTrackingTouch) {
        if (selectedItem_)
            selectedItem_->unselected();
        state_ = kLMMenuStateWaiting;
        selectedItem_ = nullptr;
    }
    LMLayer::onExit();
}
