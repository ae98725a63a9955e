#pragma once
// A full-window layer of menu items: it claims the touches that land on an enabled, visible item
// (targeted, priority −128, swallowing), tracks the finger across items, activates the item
// under the finger when it lifts, and lays its items out in a column, a row or a grid.

#include "menus/LMMenuItem.h"
#include "scenes/LMLayer.h"
#include "support/LMProtocols.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t kLMMenuTouchPriority = -128;

enum lmMenuState : int32_t { kLMMenuStateWaiting = 0, kLMMenuStateTrackingTouch = 1 };

class LMMenu : public LMLayer, public LMRGBAProtocol {
public:
    // Items are added in order with z 0, 1, 2, ...; the menu sits at the window's centre.
    static LMRef<LMMenu> menuWithItems(const std::vector<LMMenuItem*>& items);
    // Not supported: a menu is made from its items.
    bool init() override;
    virtual bool initWithItems(const std::vector<LMMenuItem*>& items);

    // Only menu items may be children.
    void addChild(LMNode* child, int64_t z, int64_t tag) override;
    using LMNode::addChild;

    // --- Layout: positions relative to the menu's own origin (the window's centre) ----------
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Count k: how many items row k holds. Counts that do not match the items fail an assertion.
    void alignItemsInColumns(const std::vector<uint64_t>& columns);
    // Count k: how many items column k holds.
    void alignItemsInRows(const std::vector<uint64_t>& rows);

    // --- Touches ----------------------------------------------------------------------------
    void registerWithTouchDispatcher() override;
    bool lmTouchBegan(Touch* touch, TouchEvent* event) override;
    void lmTouchMoved(Touch* touch, TouchEvent* event) override;
    void lmTouchEnded(Touch* touch, TouchEvent* event) override;
    void lmTouchCancelled(Touch* touch, TouchEvent* event) override;
    // The first visible, enabled item in child order under the touch, or null.
    LMMenuItem* itemForTouch(const Touch* touch) const;
    lmMenuState state() const { return state_; }
    LMMenuItem* selectedItem() const { return selectedItem_; }

    // Stored and passed to every item that has a colour.
    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

    void onExit() override;

protected:
    LMMenu() = default;

private:
    LMMenuItem* itemAt(uint64_t index) const;
    uint64_t itemCount() const;
    bool ancestorsVisible() const;
    template <class Apply>
    void forEachColouredItem(Apply apply);

    lmMenuState state_ = kLMMenuStateWaiting;
    // A child, so not retained.
    LMMenuItem* selectedItem_ = nullptr;
    GLubyte opacity_ = 255;
    lmColor3B color_{255, 255, 255};
};
