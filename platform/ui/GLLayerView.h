#pragma once
// The engine's GL view as a window's view tree holds it: the window draws the layer's latest
// frame in this view's bounds (with the transforms and clips of the views around it, as inside
// a zooming scroll view), and touches that land here go on to the layer's display listener, the
// engine's touch dispatch, in the GL view's own points.

#include "View.h"
#include "window/EAGLLayer.h"

class GLLayerView : public View {
public:
    // The view takes the layer's bounds as its frame.
    static LMRef<GLLayerView> viewWithLayer(EAGLLayer* layer);

    EAGLLayer* layer() const { return layer_.get(); }

    ViewKind viewKind() const override { return ViewKind::GLLayer; }

protected:
    GLLayerView() = default;
    bool initWithLayer(EAGLLayer* layer);

private:
    void forward(const PointerEvent& event) const;

    LMRef<EAGLLayer> layer_;
};
