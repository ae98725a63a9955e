#pragma once
// A menu item that shows one of its sub-items and steps to the next each time it is activated,
// before calling its target, so the target sees the new index.

#include "menus/LMMenuItem.h"
#include "support/LMProtocols.h"

#include <cstdint>
#include <vector>

class LMMenuItemToggle : public LMMenuItem, public LMRGBAProtocol {
public:
    // At least one sub-item (assertion); the first one shows.
    static LMRef<LMMenuItemToggle> itemWithTarget(LMObject* target, Selector selector,
                                                  const std::vector<LMMenuItem*>& items);
    static LMRef<LMMenuItemToggle> itemWithBlock(LMMenuItemBlock block, const std::vector<LMMenuItem*>& items);
    virtual bool initWithTarget(LMObject* target, Selector selector, const std::vector<LMMenuItem*>& items);

    uint64_t selectedIndex() const { return selectedIndex_; }
    // Shows sub-item `index` centred in the toggle, which takes its size.
    void setSelectedIndex(uint64_t index);
    LMMenuItem* selectedItem() const { return subItems_[selectedIndex_].get(); }
    const std::vector<LMRef<LMMenuItem>>& subItems() const { return subItems_; }
    void setSubItems(std::vector<LMRef<LMMenuItem>> items) { subItems_ = std::move(items); }

    // Stored and passed to every sub-item that has a colour.
    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    LMMenuItemToggle() = default;
    using LMMenuItem::initWithTarget;

private:
    template <class Apply>
    void forEachColouredItem(Apply apply);

    uint64_t selectedIndex_ = UINT64_MAX;
    std::vector<LMRef<LMMenuItem>> subItems_;
    GLubyte opacity_ = 255;
    lmColor3B color_{255, 255, 255};
};
