/*
 * Mirrors a sprite node's geometry onto a retained platform view. The host is captured at init.
 * setParent puts the view into that host's root view or takes it out of its superview. Most
 * setters run the base setter first and then rebuild the transform, so the rebuild reads the new
 * values. updateUIViewTransform starts from a translation by the root's base height and appends
 * one local step for the wrapper and each ancestor in turn.
 */
#include "platformview/LMUIViewWrapper.h"

#include "support/lmPointMath.h"
#include "textures/LMTexture2D.h"

#include <cmath>

namespace {

// The root view's height in its own points, where the wrapped views are placed: on the tablet
// its frame height divided by the tablet scale; elsewhere its bounds height, which a scaled
// container (the 812-point phone's) leaves as it is while its frame grows; without a host, 0.
double baseHeight(const LMUIViewHost* host)
{
    const View* root = host ? host->rootView() : nullptr;
    if (!root)
        return 0;
    // For example, a root frame 2048 high with a tablet scale y of 2 gives 1024.
    if (host->isTablet())
        return root->frame().size.height / host->tabletScale().y;
    return root->bounds().size.height;
}

// Where the node's position takes it, turned by the parent's rotation and with y flipped.
Point positionStep(const LMNode& node)
{
    const Point p = node.position();
    const LMNode* parent = node.parent();
    // Without a parent only y is negated: a position of (10, 20) steps by (10, -20).
    if (!parent)
        return {p.x, -p.y};
    // Under a parent turned 90 degrees, s is 1 and c is 0, so (10, 20) steps by (20, 10).
    const float r = lmDegreesToRadians(parent->rotation());
    const float s = std::sin(r), c = std::cos(r);
    return {p.x * c + p.y * s, p.x * s - p.y * c};
}

} // namespace

LMRef<LMUIViewWrapper> LMUIViewWrapper::wrapperForUIView(View* view)
{
    return lmInit(new LMUIViewWrapper, [&](LMUIViewWrapper& w) { return w.initForUIView(view); });
}

bool LMUIViewWrapper::initForUIView(View* view)
{
    if (!LMSprite::init())
        return false;
    // Captured once: a later LMUIViewHost::setCurrent does not move this wrapper to another host.
    host_ = LMUIViewHost::current();
    setUiItem(view);
    return true;
}

LMUIViewWrapper::~LMUIViewWrapper()
{
    // Drops the reference only; a view still in its superview stays there unless
    // setParent(nullptr) ran first.
    setUiItem(nullptr);
}

void LMUIViewWrapper::updateUIViewTransform()
{
    if (!uiItem_)
        return;
    AffineTransform t = AffineTransformMakeTranslation(0, baseHeight(host_));
    for (const LMNode* n = this; n; n = n->parent()) {
        const Point anchor = n->anchorPointInPixels();
        // Without a relative anchor point, this +anchor undoes the closing -anchor when rotation
        // and scale are identity, so the position places the node's corner; with one, the position
        // places the anchor point.
        if (!n->isRelativeAnchorPoint())
            t = AffineTransformTranslate(t, anchor.x, anchor.y);
        const Point step = positionStep(*n);
        t = AffineTransformTranslate(t, step.x, step.y);
        t = AffineTransformRotate(t, lmDegreesToRadians(n->rotation()));
        t = AffineTransformScale(t, n->scaleX(), n->scaleY());
        t = AffineTransformTranslate(t, -anchor.x, -anchor.y);
    }
    if (t != uiItem_->transform())
        uiItem_->setTransform(t);
}

void LMUIViewWrapper::updateUIViewFrame()
{
    if (!uiItem_)
        return;
    const Size size = contentSize();
    const Rect placed = RectMake(0, 0, size.width, size.height);
    // With size 100 x 40 the expected bounds are (0, 0, 100, 40) and the centre (50, 20); only a
    // mismatch in either rewrites frame and bounds.
    if (uiItem_->bounds() != placed || uiItem_->center() != PointMake(size.width / 2, size.height / 2)) {
        uiItem_->setFrame(placed);
        uiItem_->setBounds(placed);
    }
    // Always rebuilt, since the anchor in pixels follows the content size.
    updateUIViewTransform();
}

void LMUIViewWrapper::setParent(LMNode* parent)
{
    // Leaving the tree removes the view even without a host; joining needs a host with a root
    // view, or the view stays out.
    if (!parent && uiItem_)
        uiItem_->removeFromSuperview();
    else if (parent && uiItem_ && host_ && host_->rootView())
        host_->rootView()->addSubview(uiItem_.get());
    LMSprite::setParent(parent);
    if (parent)
        updateUIViewTransform();
}

void LMUIViewWrapper::setVisible(bool visible)
{
    LMSprite::setVisible(visible);
    if (uiItem_)
        uiItem_->setHidden(!visible);
}

void LMUIViewWrapper::setOpacity(GLubyte opacity)
{
    // Opacity 128 gives an alpha of about 0.502.
    const double alpha = opacity / 255.0f;
    if (uiItem_ && alpha != uiItem_->alpha())
        uiItem_->setAlpha(alpha);
    LMSprite::setOpacity(opacity);
}

void LMUIViewWrapper::setContentSize(Size size)
{
    LMSprite::setContentSize(size);
    updateUIViewFrame();
}

void LMUIViewWrapper::setContentSizeInPixels(Size size)
{
    LMSprite::setContentSizeInPixels(size);
    updateUIViewFrame();
}

void LMUIViewWrapper::setPosition(Point position)
{
    LMSprite::setPosition(position);
    updateUIViewTransform();
}

void LMUIViewWrapper::setPositionInPixels(Point position)
{
    LMSprite::setPositionInPixels(position);
    updateUIViewTransform();
}

void LMUIViewWrapper::setRotation(float degrees)
{
    LMSprite::setRotation(degrees);
    updateUIViewTransform();
}

void LMUIViewWrapper::setScaleX(float scale)
{
    LMSprite::setScaleX(scale);
    updateUIViewTransform();
}

void LMUIViewWrapper::setScaleY(float scale)
{
    LMSprite::setScaleY(scale);
    updateUIViewTransform();
}

void LMUIViewWrapper::setScale(float scale)
{
    LMSprite::setScale(scale);
    updateUIViewTransform();
}

void LMUIViewWrapper::setAnchorPoint(Point anchor)
{
    LMSprite::setAnchorPoint(anchor);
    updateUIViewTransform();
}

void LMUIViewWrapper::setIsRelativeAnchorPoint(bool relative)
{
    LMSprite::setIsRelativeAnchorPoint(relative);
    updateUIViewTransform();
}
