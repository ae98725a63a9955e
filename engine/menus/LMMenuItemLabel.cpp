/*
 * Implements menu items that show a label, kept as a child and reached through its text and colour
 * interfaces; the item's size follows the label's. Selection runs a tagged scale action up to 1.2
 * times the scale held before selection, unselection scales back, and activation cuts any zoom
 * short. Disabling swaps the label's colour for the disabled one and back. LMMenuItemFont items
 * copy the class-wide font defaults when made and rebuild their label when their own font changes.
 */
#include "menus/LMMenuItemLabel.h"

#include "actions/LMScaleActions.h"
#include "content/labels/LMLabelAtlas.h"
#include "content/labels/LMLabelTTF.h"

#include "Log.h"

namespace {

// One tag for both zooms, so either can be found and stopped before the next starts.
constexpr int64_t kZoomActionTag = 0xC0C05002;
constexpr lmTime kZoomDuration = 0.1f;

// Class-wide font defaults shared by every LMMenuItemFont.
struct FontDefaults {
    uint64_t size = 32;
    std::string name = "Marker Felt";
};

FontDefaults& fontDefaults()
{
    // Created on first use, so the defaults exist before any static caller needs them.
    static FontDefaults defaults;
    return defaults;
}

} // namespace

// --- LMMenuItemLabel ----------------------------------------------------------------------------

LMRef<LMMenuItemLabel> LMMenuItemLabel::itemWithLabel(LMNode* label, LMObject* target, Selector selector)
{
    return lmInit(new LMMenuItemLabel, [&](LMMenuItemLabel& item) { return item.initWithLabel(label, target, selector); });
}

LMRef<LMMenuItemLabel> LMMenuItemLabel::itemWithLabel(LMNode* label)
{
    // No target or selector: the item activates silently.
    return itemWithLabel(label, nullptr, {});
}

LMRef<LMMenuItemLabel> LMMenuItemLabel::itemWithLabel(LMNode* label, LMMenuItemBlock block)
{
    return lmInit(new LMMenuItemLabel, [&](LMMenuItemLabel& item) { return item.initWithLabel(label, std::move(block)); });
}

bool LMMenuItemLabel::initWithLabel(LMNode* label, LMObject* target, Selector selector)
{
    if (!initWithTarget(target, selector))
        return false;
    setLabel(label);
    return true;
}

bool LMMenuItemLabel::initWithLabel(LMNode* label, LMMenuItemBlock block)
{
    if (!initWithBlock(std::move(block)))
        return false;
    setLabel(label);
    return true;
}

void LMMenuItemLabel::setLabel(LMNode* label)
{
    // Without this, the current label would be removed before being added back.
    if (label == label_)
        return;
    auto* text = dynamic_cast<LMLabelProtocol*>(label);
    auto* colour = dynamic_cast<LMRGBAProtocol*>(label);
    // Both interfaces are needed: setString and the colour methods forward through the stored
    // pointers.
    LMAssert(text && colour, "MenuItemLabel: the label must show a text and have a colour");
    removeChild(label_, true);
    addChild(label);
    label_ = label;
    labelText_ = text;
    labelColor_ = colour;
    // The label's origin sits on the item's, so the item's content box, copied next, covers it.
    label->setAnchorPoint(PointZero);
    setContentSize(label->contentSize());
}

void LMMenuItemLabel::setString(const std::string& text)
{
    labelText_->setString(text);
    // New text changes the label's size, so the item's box follows it.
    setContentSize(label_->contentSize());
}

void LMMenuItemLabel::activate()
{
    if (!isEnabled())
        return;
    // The zoom out started by unselected is cut short and the scale restored before the call-back,
    // so the call-back sees the item at its own scale.
    stopAllActions();
    setScale(originalScale_);
    LMMenuItem::activate();
}

void LMMenuItemLabel::selected()
{
    // Disabled items neither zoom nor record a selection.
    if (!isEnabled())
        return;
    LMMenuItem::selected();
    // A zoom still running keeps the scale it started from, so repeated selections do not grow.
    if (LMAction* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        originalScale_ = scale();
    // With an original scale of 1, the zoom reaches 1.2 over kZoomDuration.
    LMRef<LMScaleTo> zoomIn = LMScaleTo::actionWithDuration(kZoomDuration, originalScale_ * 1.2f);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn.get());
}

void LMMenuItemLabel::unselected()
{
    if (!isEnabled())
        return;
    LMMenuItem::unselected();
    // Any zoom in still running is stopped; the zoom out returns to the scale recorded when
    // selection began.
    stopActionByTag(kZoomActionTag);
    LMRef<LMScaleTo> zoomOut = LMScaleTo::actionWithDuration(kZoomDuration, originalScale_);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut.get());
}

void LMMenuItemLabel::setIsEnabled(bool enabled)
{
    // Only a real change swaps colours, or disabling twice would back up the grey and lose the
    // enabled colour: a white label disabled turns grey with white backed up, and enabling
    // restores white.
    if (enabled != isEnabled()) {
        if (enabled) {
            labelColor_->setColor(colorBackup_);
        } else {
            colorBackup_ = labelColor_->color();
            labelColor_->setColor(disabledColor_);
        }
    }
    LMMenuItem::setIsEnabled(enabled);
}

// --- LMMenuItemAtlasFont ------------------------------------------------------------------------

LMRef<LMMenuItemAtlasFont> LMMenuItemAtlasFont::itemFromString(const std::string& value,
                                                               const std::string& charMapFile, int itemWidth,
                                                               int itemHeight, char startCharMap, LMObject* target,
                                                               Selector selector)
{
    return lmInit(new LMMenuItemAtlasFont, [&](LMMenuItemAtlasFont& item) {
        return item.initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    });
}

LMRef<LMMenuItemAtlasFont> LMMenuItemAtlasFont::itemFromString(const std::string& value,
                                                               const std::string& charMapFile, int itemWidth,
                                                               int itemHeight, char startCharMap,
                                                               LMMenuItemBlock block)
{
    // Built without a target, then given the block, which activate prefers over any selector.
    LMRef<LMMenuItemAtlasFont> item = itemFromString(value, charMapFile, itemWidth, itemHeight, startCharMap);
    if (item)
        item->setBlock(std::move(block));
    return item;
}

bool LMMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, LMObject* target, Selector selector)
{
    LMAssert(!value.empty(), "value length must be greater than 0");
    LMRef<LMLabelAtlas> label =
        LMLabelAtlas::labelWithString(value, charMapFile, static_cast<uint64_t>(itemWidth),
                                      static_cast<uint64_t>(itemHeight), static_cast<uint8_t>(startCharMap));
    return label && initWithLabel(label.get(), target, selector);
}

// --- LMMenuItemFont -----------------------------------------------------------------------------

void LMMenuItemFont::setFontSize(uint64_t size)
{
    fontDefaults().size = size;
}

uint64_t LMMenuItemFont::fontSize()
{
    return fontDefaults().size;
}

void LMMenuItemFont::setFontName(const std::string& name)
{
    fontDefaults().name = name;
}

std::string LMMenuItemFont::fontName()
{
    return fontDefaults().name;
}

LMRef<LMMenuItemFont> LMMenuItemFont::itemFromString(const std::string& value, LMObject* target, Selector selector)
{
    return lmInit(new LMMenuItemFont, [&](LMMenuItemFont& item) { return item.initFromString(value, target, selector); });
}

LMRef<LMMenuItemFont> LMMenuItemFont::itemFromString(const std::string& value, LMMenuItemBlock block)
{
    LMRef<LMMenuItemFont> item = itemFromString(value);
    if (item)
        item->setBlock(std::move(block));
    return item;
}

bool LMMenuItemFont::initFromString(const std::string& value, LMObject* target, Selector selector)
{
    LMAssert(!value.empty(), "Value length must be greater than 0");
    // Copies the current defaults; setFontName and setFontSize affect only items made afterwards.
    fontName_ = fontDefaults().name;
    fontSize_ = fontDefaults().size;
    LMRef<LMLabelTTF> label = LMLabelTTF::labelWithString(value, fontName_, static_cast<double>(fontSize_));
    return label && initWithLabel(label.get(), target, selector);
}

void LMMenuItemFont::setItemFontSize(uint64_t size)
{
    fontSize_ = size;
    recreateLabel();
}

void LMMenuItemFont::setItemFontName(const std::string& name)
{
    fontName_ = name;
    recreateLabel();
}

void LMMenuItemFont::recreateLabel()
{
    // Rebuilt from the current text with this item's own font, then swapped in through setLabel,
    // which also takes the new size.
    LMRef<LMLabelTTF> label =
        LMLabelTTF::labelWithString(labelText()->string(), fontName_, static_cast<double>(fontSize_));
    setLabel(label.get());
}
