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
    DisplayBackend* display = layer_->display();
    if (!display)
        return;
    // The engine counts from the GL view's frame origin, which is this view's untransformed origin.
    PointerEvent moved = event;
    moved.location.x += center().x - bounds().size.width / 2;
    moved.location.y += center().y - bounds().size.height / 2;
    display->deliverPointer(moved);
}
