/*
 * Each factory fills in a new item: one with a title and style, the other with a system look.
 * press calls the stored action with the item itself, only while the item is enabled and has an
 * action.
 */
#include "BarButtonItem.h"

LMRef<BarButtonItem> BarButtonItem::itemWithTitle(const std::string& title, BarButtonItemStyle style, Action action)
{
    auto item = LMRef<BarButtonItem>::adopt(new BarButtonItem);
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

LMRef<BarButtonItem> BarButtonItem::itemWithSystemItem(BarButtonSystemItem systemItem, Action action)
{
    auto item = LMRef<BarButtonItem>::adopt(new BarButtonItem);
    item->systemItem_ = systemItem;
    item->action_ = std::move(action);
    return item;
}

void BarButtonItem::press()
{
    if (enabled_ && action_)
        action_(this);
}
