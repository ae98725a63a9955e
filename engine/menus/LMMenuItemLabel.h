#pragma once
// Menu items that show a label: any node with the label and colour interfaces (LMMenuItemLabel),
// an atlas label made from a character map (LMMenuItemAtlasFont) or a system-font label
// (LMMenuItemFont). The label zooms to 1.2× while selected and turns grey while disabled.

#include "menus/LMMenuItem.h"
#include "support/LMProtocols.h"

#include <cstdint>
#include <string>

class LMMenuItemLabel : public LMMenuItem, public LMRGBAProtocol {
public:
    // `label` must implement LMLabelProtocol and LMRGBAProtocol.
    static LMRef<LMMenuItemLabel> itemWithLabel(LMNode* label, LMObject* target, Selector selector);
    static LMRef<LMMenuItemLabel> itemWithLabel(LMNode* label);
    static LMRef<LMMenuItemLabel> itemWithLabel(LMNode* label, LMMenuItemBlock block);
    virtual bool initWithLabel(LMNode* label, LMObject* target, Selector selector);
    virtual bool initWithLabel(LMNode* label, LMMenuItemBlock block);

    LMNode* label() const { return label_; }
    // Replaces the label child (with cleanup) and takes the new label's size.
    void setLabel(LMNode* label);
    // Forwards to the label and takes its new size.
    void setString(const std::string& text);

    lmColor3B disabledColor() const { return disabledColor_; }
    void setDisabledColor(lmColor3B color) { disabledColor_ = color; }

    lmColor3B color() const override { return labelColor_->color(); }
    void setColor(lmColor3B color) override { labelColor_->setColor(color); }
    GLubyte opacity() const override { return labelColor_->opacity(); }
    void setOpacity(GLubyte opacity) override { labelColor_->setOpacity(opacity); }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

protected:
    LMMenuItemLabel() = default;

    LMLabelProtocol* labelText() const { return labelText_; }

private:
    // Owned as the item's child.
    LMNode* label_ = nullptr;
    LMLabelProtocol* labelText_ = nullptr;
    LMRGBAProtocol* labelColor_ = nullptr;
    lmColor3B colorBackup_{255, 255, 255};
    lmColor3B disabledColor_{126, 126, 126};
    float originalScale_ = 1;
};

// A label item over an LMLabelAtlas: cells of itemWidth × itemHeight points from startCharMap on.
class LMMenuItemAtlasFont : public LMMenuItemLabel {
public:
    static LMRef<LMMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                     int itemWidth, int itemHeight, char startCharMap,
                                                     LMObject* target = nullptr, Selector selector = {});
    static LMRef<LMMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                     int itemWidth, int itemHeight, char startCharMap,
                                                     LMMenuItemBlock block);
    // An empty string fails an assertion.
    virtual bool initFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                int itemHeight, char startCharMap, LMObject* target, Selector selector);

protected:
    LMMenuItemAtlasFont() = default;
    using LMMenuItemLabel::initWithLabel;
};

// A label item over an LMLabelTTF; new items take the class-wide font name and size.
class LMMenuItemFont : public LMMenuItemLabel {
public:
    static void setFontSize(uint64_t size);
    static uint64_t fontSize();
    static void setFontName(const std::string& name);
    static std::string fontName();

    static LMRef<LMMenuItemFont> itemFromString(const std::string& value, LMObject* target = nullptr,
                                                Selector selector = {});
    static LMRef<LMMenuItemFont> itemFromString(const std::string& value, LMMenuItemBlock block);
    // An empty string fails an assertion.
    virtual bool initFromString(const std::string& value, LMObject* target, Selector selector);

    // This item's font; each change makes a new label with the current string.
    void setItemFontSize(uint64_t size);
    uint64_t itemFontSize() const { return fontSize_; }
    void setItemFontName(const std::string& name);
    const std::string& itemFontName() const { return fontName_; }

protected:
    LMMenuItemFont() = default;
    using LMMenuItemLabel::initWithLabel;

private:
    void recreateLabel();

    uint64_t fontSize_ = 0;
    std::string fontName_;
};
