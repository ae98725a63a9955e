/*
 * Creates menu items and runs their call-back on activation: a block when one is set, else the
 * target's selector, and nothing while disabled.
 */
#include "menus/LMMenuItem.h"

#include "Log.h"

LMRef<LMMenuItem> LMMenuItem::itemWithTarget(LMObject* target, Selector selector)
{
    return lmInit(new LMMenuItem, [&](LMMenuItem& item) { return item.initWithTarget(target, selector); });
}

LMRef<LMMenuItem> LMMenuItem::itemWithBlock(LMMenuItemBlock block)
{
    return lmInit(new LMMenuItem, [&](LMMenuItem& item) { return item.initWithBlock(std::move(block)); });
}

bool LMMenuItem::init()
{
    LMAssert(false, "MenuItemInit: Init not supported.");
    return false;
}

bool LMMenuItem::initWithTarget(LMObject* target, Selector selector)
{
    if (!LMNode::init())
        return false;
    setAnchorPoint(PointMake(0.5, 0.5));
    // Target and selector are kept only as a pair; either one alone leaves the item silent.
    if (target && selector) {
        target_ = target;
        selector_ = selector;
    }
    isEnabled_ = true;
    isSelected_ = false;
    return true;
}

bool LMMenuItem::initWithBlock(LMMenuItemBlock block)
{
    // No target, so only the block can fire.
    if (!initWithTarget(nullptr, {}))
        return false;
    setBlock(std::move(block));
    return true;
}

void LMMenuItem::activate()
{
    if (!isEnabled_)
        return;
    // The call-back may remove the item (replace the scene) while it runs.
    LMRef<LMMenuItem> keep(this);
    if (block_)
        block_(this);
    else if (selector_)
        selector_(target_, this);
}

Rect LMMenuItem::rect() const
{
    const Point p = position();
    const Size s = contentSize();
    const Point a = anchorPoint();
    // Position (100, 50), size 40×20 and anchor (0.5, 0.5) give (80, 40, 40, 20).
    return RectMake(p.x - s.width * a.x, p.y - s.height * a.y, s.width, s.height);
}
