/*
 * Shows one of up to three child nodes for a menu item's normal, selected and disabled states, and
 * LMMenuItemImage first loads those nodes as sprites from image files. Each image setter passes
 * its node to replaceImage, which asserts the node has a colour, anchors it at its corner, sets
 * its first visibility and swaps it into its slot as a child. The state overrides run the
 * LMMenuItem behaviour first and then let show pick the visible slots. A state without a node of
 * its own falls back to the normal node. Colour and opacity reach every present node through
 * forEachImage.
 */
#include "menus/LMMenuItemSprite.h"

#include "sprites/LMSprite.h"

#include "Log.h"

namespace {

LMRGBAProtocol& colourOf(LMNode* node)
{
    // This goes through dynamic_cast, so a node that does not implement LMRGBAProtocol gives null
    // and fails the assertion.
    auto* colour = dynamic_cast<LMRGBAProtocol*>(node);
    LMAssert(colour, "MenuItemSprite: the images must have a colour");
    return *colour;
}

// A missing file gives no sprite; an empty name asks for none.
bool loadOptional(const std::string& file, LMRef<LMSprite>& sprite)
{
    if (file.empty())
        return true;
    sprite = LMSprite::spriteWithFile(file);
    // This is false only when a non-empty name could not be loaded as a sprite.
    return static_cast<bool>(sprite);
}

} // namespace

// --- LMMenuItemSprite ---------------------------------------------------------------------------

LMRef<LMMenuItemSprite> LMMenuItemSprite::itemFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled,
                                                               LMObject* target, Selector selector)
{
    // lmInit runs this lambda on the new item, and its result is initFromNormalSprite's.
    return lmInit(new LMMenuItemSprite, [&](LMMenuItemSprite& item) {
        return item.initFromNormalSprite(normal, selected, disabled, target, selector);
    });
}

LMRef<LMMenuItemSprite> LMMenuItemSprite::itemFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled,
                                                               LMMenuItemBlock block)
{
    // The item is built with no target or selector, and the block is set only when the item was
    // created.
    LMRef<LMMenuItemSprite> item = itemFromNormalSprite(normal, selected, disabled);
    if (item)
        item->setBlock(std::move(block));
    return item;
}

bool LMMenuItemSprite::initFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled, LMObject* target,
                                            Selector selector)
{
    LMAssert(normal, "MenuItemSprite: a normal image is needed");
    // The images are installed only after the base item is initialised, and the item takes the
    // normal node's size.
    if (!initWithTarget(target, selector))
        return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setContentSize(normal->contentSize());
    return true;
}

void LMMenuItemSprite::replaceImage(LMNode*& slot, LMNode* node, bool visible)
{
    // Setting the node already in the slot does nothing. Otherwise that node would be removed with
    // cleanup and then added back.
    if (node == slot)
        return;
    if (node) {
        // This is called only for its assertion: the node must have a colour before it becomes a
        // child.
        colourOf(node);
        node->setAnchorPoint(PointZero);
        node->setVisible(visible);
    }
    // LMNode::removeChild ignores a null slot, so the first assignment needs no check. The old
    // node is cleaned up as it leaves.
    removeChild(slot, true);
    if (node)
        addChild(node);
    slot = node;
}

void LMMenuItemSprite::setNormalImage(LMNode* node)
{
    replaceImage(normalImage_, node, true);
}

void LMMenuItemSprite::setSelectedImage(LMNode* node)
{
    replaceImage(selectedImage_, node, false);
}

void LMMenuItemSprite::setDisabledImage(LMNode* node)
{
    replaceImage(disabledImage_, node, false);
}

void LMMenuItemSprite::show(bool normal, bool selected, bool disabled)
{
    if (normalImage_)
        normalImage_->setVisible(normal);
    if (selectedImage_)
        selectedImage_->setVisible(selected);
    if (disabledImage_)
        disabledImage_->setVisible(disabled);
}

template <class Apply>
void LMMenuItemSprite::forEachImage(Apply apply)
{
    // Empty slots are skipped, and each present node is checked again by colourOf's assertion.
    for (LMNode* node : {normalImage_, selectedImage_, disabledImage_}) {
        if (node)
            apply(colourOf(node));
    }
}

lmColor3B LMMenuItemSprite::color() const
{
    // The colour is read from the normal node only, so a colour set directly on another node is
    // not reflected here.
    return colourOf(normalImage_).color();
}

void LMMenuItemSprite::setColor(lmColor3B color)
{
    forEachImage([&](LMRGBAProtocol& image) { image.setColor(color); });
}

GLubyte LMMenuItemSprite::opacity() const
{
    return colourOf(normalImage_).opacity();
}

void LMMenuItemSprite::setOpacity(GLubyte opacity)
{
    forEachImage([&](LMRGBAProtocol& image) { image.setOpacity(opacity); });
}

void LMMenuItemSprite::selected()
{
    LMMenuItem::selected();
    // The normal node shows only when there is no selected node. With one, this is show(false,
    // true, false). Without one, it is show(true, true, false), and show skips the null selected
    // slot.
    show(selectedImage_ == nullptr, true, false);
}

void LMMenuItemSprite::unselected()
{
    LMMenuItem::unselected();
    // This always goes back to the normal node alone.
    show(true, false, false);
}

void LMMenuItemSprite::setIsEnabled(bool enabled)
{
    LMMenuItem::setIsEnabled(enabled);
    // Enabling shows the normal node alone. Disabling shows the disabled node, or keeps the normal
    // one visible when there is none.
    if (enabled)
        show(true, false, false);
    else
        show(disabledImage_ == nullptr, false, true);
}

// --- LMMenuItemImage ----------------------------------------------------------------------------

LMRef<LMMenuItemImage> LMMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, LMObject* target,
                                                            Selector selector)
{
    return lmInit(new LMMenuItemImage, [&](LMMenuItemImage& item) {
        return item.initFromNormalImage(normal, selected, disabled, target, selector);
    });
}

LMRef<LMMenuItemImage> LMMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, LMMenuItemBlock block)
{
    LMRef<LMMenuItemImage> item = itemFromNormalImage(normal, selected, disabled);
    if (item)
        item->setBlock(std::move(block));
    return item;
}

bool LMMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, LMObject* target, Selector selector)
{
    LMRef<LMSprite> normalSprite = LMSprite::spriteWithFile(normal);
    LMRef<LMSprite> selectedSprite, disabledSprite;
    // A missing normal sprite, or a failed load of a named selected or disabled image, makes the
    // init fail. Empty names leave those pointers null.
    if (!normalSprite || !loadOptional(selected, selectedSprite) || !loadOptional(disabled, disabledSprite))
        return false;
    // The local references hold the sprites while initFromNormalSprite adds them as children.
    return initFromNormalSprite(normalSprite.get(), selectedSprite.get(), disabledSprite.get(), target, selector);
}
