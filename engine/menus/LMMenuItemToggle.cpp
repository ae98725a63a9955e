/*
 * Shows one of its sub-items as a tagged child and keeps references to all of them. When activated
 * while enabled, it steps to the next sub-item, wrapping at the end, before running the base
 * activation. The toggle takes the shown sub-item's size and forwards selection, enabled state,
 * colour and opacity to its sub-items.
 */
#include "menus/LMMenuItemToggle.h"

#include "Log.h"

namespace {

// This tag marks the shown sub-item among the toggle's children, so setSelectedIndex can find it
// and remove it.
constexpr int64_t kCurrentItemTag = 0xC0C05001;

} // namespace

LMRef<LMMenuItemToggle> LMMenuItemToggle::itemWithTarget(LMObject* target, Selector selector,
                                                         const std::vector<LMMenuItem*>& items)
{
    return lmInit(new LMMenuItemToggle,
                  [&](LMMenuItemToggle& toggle) { return toggle.initWithTarget(target, selector, items); });
}

LMRef<LMMenuItemToggle> LMMenuItemToggle::itemWithBlock(LMMenuItemBlock block, const std::vector<LMMenuItem*>& items)
{
    LMRef<LMMenuItemToggle> toggle = itemWithTarget(nullptr, {}, items);
    if (toggle)
        toggle->setBlock(std::move(block));
    return toggle;
}

bool LMMenuItemToggle::initWithTarget(LMObject* target, Selector selector, const std::vector<LMMenuItem*>& items)
{
    // Without sub-items there would be nothing to show or step through.
    LMAssert(!items.empty(), "MenuItemToggle: at least one item is needed");
    if (!LMMenuItem::initWithTarget(target, selector))
        return false;
    subItems_.reserve(items.size());
    for (LMMenuItem* item : items)
        subItems_.emplace_back(item);
    // The index is set to one that no sub-item has, so that setSelectedIndex(0) is not skipped by
    // its early return.
    selectedIndex_ = UINT64_MAX;
    setSelectedIndex(0);
    return true;
}

void LMMenuItemToggle::setSelectedIndex(uint64_t index)
{
    if (index == selectedIndex_)
        return;
    LMAssert(index < subItems_.size(), "MenuItemToggle: no item at index %llu", static_cast<unsigned long long>(index));
    selectedIndex_ = index;
    // The sub-item is removed without cleanup. It stays in subItems_ and keeps its actions and
    // schedules for when it shows again.
    if (LMNode* current = getChildByTag(kCurrentItemTag))
        removeChild(current, false);
    LMMenuItem* item = subItems_[index].get();
    addChild(item, 0, kCurrentItemTag);
    const Size size = item->contentSize();
    setContentSize(size);
    // The sub-item is centred in the toggle: one of 80 by 40 sits at (40, 20).
    item->setPosition(PointMake(size.width / 2, size.height / 2));
}

template <class Apply>
void LMMenuItemToggle::forEachColouredItem(Apply apply)
{
    for (const LMRef<LMMenuItem>& item : subItems_) {
        if (auto* colour = dynamic_cast<LMRGBAProtocol*>(item.get()))
            apply(*colour);
    }
}

void LMMenuItemToggle::setColor(lmColor3B color)
{
    color_ = color;
    forEachColouredItem([&](LMRGBAProtocol& item) { item.setColor(color); });
}

void LMMenuItemToggle::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    forEachColouredItem([&](LMRGBAProtocol& item) { item.setOpacity(opacity); });
}

void LMMenuItemToggle::selected()
{
    LMMenuItem::selected();
    selectedItem()->selected();
}

void LMMenuItemToggle::unselected()
{
    LMMenuItem::unselected();
    selectedItem()->unselected();
}

void LMMenuItemToggle::activate()
{
    if (isEnabled())
        setSelectedIndex((selectedIndex_ + 1) % subItems_.size());
    LMMenuItem::activate();
}

void LMMenuItemToggle::setIsEnabled(bool enabled)
{
    LMMenuItem::setIsEnabled(enabled);
    // Every sub-item gets the enabled state, not only the shown one.
    for (const LMRef<LMMenuItem>& item : subItems_)
        item->setIsEnabled(enabled);
}
