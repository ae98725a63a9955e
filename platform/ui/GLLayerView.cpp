#include "GLLayerView.h"

LMRef<GLLayerView> GLLayerView::viewWithLayer(EAGLLayer* layer)
{
    return lmInit(new GLLayerView, [&](GLLayerView& v) { return v.initWithLayer(layer); });
}

bool GLLayerView::initWithLayer(EAGLLayer* layer)
{
    if (!layer || !initWithFrame(layer->bounds()))
        return false;
    layer_ = LMRef<EAGLLayer>(layer);
    setOpaque(true);
    setMultipleTouchEnabled(true);
    setExternalTouchHandler([this](const PointerEvent& event) { forward(event); });
    return true;
}

void GLLayerView::forward(const PointerEvent& event) const
{
    // The window has already brought the location into this view's own points, through every
    // zoom and scroll around it: those are the GL view's points.
    if (DisplayBackend* display = layer_->display())
        display->deliverPointer(event);
}
