#pragma once
// Menu items that show one of up to three nodes by state: normal, selected and disabled
// (LMMenuItemSprite), or sprites made from image files (LMMenuItemImage). Without a selected
// or disabled node the normal node shows in that state.

#include "menus/LMMenuItem.h"
#include "support/LMProtocols.h"

#include <string>

class LMMenuItemSprite : public LMMenuItem, public LMRGBAProtocol {
public:
    // Nodes must implement LMRGBAProtocol; selected and disabled may be null.
    static LMRef<LMMenuItemSprite> itemFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled = nullptr,
                                                        LMObject* target = nullptr, Selector selector = {});
    static LMRef<LMMenuItemSprite> itemFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled,
                                                        LMMenuItemBlock block);
    virtual bool initFromNormalSprite(LMNode* normal, LMNode* selected, LMNode* disabled, LMObject* target,
                                      Selector selector);

    LMNode* normalImage() const { return normalImage_; }
    LMNode* selectedImage() const { return selectedImage_; }
    LMNode* disabledImage() const { return disabledImage_; }
    // Each replaces the node of its state (the old one is removed with cleanup).
    void setNormalImage(LMNode* node);
    void setSelectedImage(LMNode* node);
    void setDisabledImage(LMNode* node);

    // Colour and opacity go to all three nodes and are read from the normal one.
    lmColor3B color() const override;
    void setColor(lmColor3B color) override;
    GLubyte opacity() const override;
    void setOpacity(GLubyte opacity) override;

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

protected:
    LMMenuItemSprite() = default;

private:
    // Installs `node` in `slot` as a child, anchored at its corner and shown as given.
    void replaceImage(LMNode*& slot, LMNode* node, bool visible);
    void show(bool normal, bool selected, bool disabled);
    template <class Apply>
    void forEachImage(Apply apply);

    // Owned as children.
    LMNode* normalImage_ = nullptr;
    LMNode* selectedImage_ = nullptr;
    LMNode* disabledImage_ = nullptr;
};

class LMMenuItemImage : public LMMenuItemSprite {
public:
    // Empty names for the selected and disabled images mean none. Null when an image cannot be
    // loaded.
    static LMRef<LMMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled = {}, LMObject* target = nullptr,
                                                      Selector selector = {});
    static LMRef<LMMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, LMMenuItemBlock block);
    virtual bool initFromNormalImage(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, LMObject* target, Selector selector);

protected:
    LMMenuItemImage() = default;
    using LMMenuItemSprite::initFromNormalSprite;
};
