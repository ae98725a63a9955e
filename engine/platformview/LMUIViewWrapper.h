#pragma once
// Puts a platform view into the node tree: a sprite without a texture whose position, rotation,
// scale, anchor, visibility, opacity and content size are mirrored onto the wrapped view, which
// lives in the host's root view (above the GL view) while the wrapper has a parent. Every setter
// of those passes its value on at once, whatever the wrapper's state; a value the view already
// has is not passed again (that would stop the view's running animation of it).

#include "platformview/LMUIViewHost.h"
#include "sprites/LMSprite.h"
#include "ui/View.h"

class LMUIViewWrapper : public LMSprite {
public:
    // Takes LMUIViewHost::current() as its host.
    static LMRef<LMUIViewWrapper> wrapperForUIView(View* view);
    virtual bool initForUIView(View* view);

    View* uiItem() const { return uiItem_.get(); }
    // Retains the view.
    void setUiItem(View* view) { uiItem_ = LMRef<View>(view); }

    // Builds the view's transform from the wrapper's and its ancestors' geometry, with the y
    // axis flipped from the engine's upward y to the view's downward y.
    void updateUIViewTransform();

    // The parent's geometry is part of the transform.
    void setParent(LMNode* parent) override;
    void setVisible(bool visible) override;
    void setOpacity(GLubyte opacity) override;
    // The content size is the view's frame and, through the anchor point, moves it.
    void setContentSize(Size size) override;
    void setContentSizeInPixels(Size size) override;
    void setPosition(Point position) override;
    void setPositionInPixels(Point position) override;
    void setRotation(float degrees) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setScale(float scale) override;
    void setAnchorPoint(Point anchor) override;
    void setIsRelativeAnchorPoint(bool relative) override;

protected:
    LMUIViewWrapper() = default;
    ~LMUIViewWrapper() override;

private:
    void updateUIViewFrame();

    LMUIViewHost* host_ = nullptr;
    LMRef<View> uiItem_;
};
