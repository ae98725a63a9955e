#pragma once
// The zoom container of the GL view: keeps the zoomed view centred while it is smaller than the
// scroll view, and swallows the touches that land on the scroll view itself.

#include "ui/ScrollView.h"

class HelloWorld;

class MyScrollView : public ScrollView {
public:
    static LMRef<MyScrollView> scrollViewWithFrame(const Rect& frame);

    // The zoomed view (the GL view); not retained, it is a subview.
    View* tileContainerView() const { return tileContainerView_; }
    void setTileContainerView(View* view) { tileContainerView_ = view; }
    // Kept for the scene; the scroll view does not use it.
    HelloWorld* toolScene() const { return toolScene_; }
    void setToolScene(HelloWorld* scene) { toolScene_ = scene; }

    void layoutSubviews() override;

    void touchesBegan(const ViewTouchSet&) override {}
    void touchesMoved(const ViewTouchSet&) override {}
    void touchesEnded(const ViewTouchSet&) override {}

protected:
    MyScrollView() = default;

private:
    View* tileContainerView_ = nullptr;
    HelloWorld* toolScene_ = nullptr;
};
