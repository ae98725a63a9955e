#pragma once
// The buttons of the engine: nodes that a menu selects while a finger is on them and activates
// when it lifts, whereupon they call their target's selector (with the item when the method
// takes an object) or run their block. The target is not retained: it usually owns the menu.

#include "nodes/LMNode.h"

#include "Selector.h"

#include <functional>

// The block form of an item's call-back; it receives the item.
using LMMenuItemBlock = std::function<void(LMObject* sender)>;

class LMMenuItem : public LMNode {
public:
    // An item without target and selector activates silently.
    static LMRef<LMMenuItem> itemWithTarget(LMObject* target, Selector selector);
    static LMRef<LMMenuItem> itemWithBlock(LMMenuItemBlock block);
    // Not supported: an item needs a target or a block (assertion).
    bool init() override;
    virtual bool initWithTarget(LMObject* target, Selector selector);
    virtual bool initWithBlock(LMMenuItemBlock block);

    virtual void selected() { isSelected_ = true; }
    virtual void unselected() { isSelected_ = false; }
    bool isSelected() const { return isSelected_; }
    virtual void setIsEnabled(bool enabled) { isEnabled_ = enabled; }
    bool isEnabled() const { return isEnabled_; }
    // When enabled, calls the target or the block. The item stays alive through the call.
    virtual void activate();

    // The item's box in its parent's coordinates, in points.
    Rect rect() const;

protected:
    LMMenuItem() = default;

    // For the block forms of the subclasses' factories.
    void setBlock(LMMenuItemBlock block) { block_ = std::move(block); }

private:
    LMObject* target_ = nullptr;
    Selector selector_;
    LMMenuItemBlock block_;
    bool isEnabled_ = true;
    bool isSelected_ = false;
};
