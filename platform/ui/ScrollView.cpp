/*
 * Scrolls by moving its bounds origin, zooms one delegate-supplied view by its transform, and
 * reads touches from its subtree to drive both. Up to two fingers are tracked. One finger past the
 * drag threshold drags the offset, and a second finger starts a pinch when a zoom view exists and
 * the scale range is not empty. Lifting either finger ends the drag or pinch, and the offset then
 * settles, paged or clamped.
 */
#include "ScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

double distance(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Point midpoint(const Point& a, const Point& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

LMRef<ScrollView> ScrollView::scrollViewWithFrame(const Rect& frame)
{
    return lmInit(new ScrollView, [&](ScrollView& s) { return s.initWithFrame(frame); });
}

bool ScrollView::initWithFrame(const Rect& frame)
{
    setClipsToBounds(true);
    return View::initWithFrame(frame);
}

// --- Offset ---------------------------------------------------------------------------------------

void ScrollView::setOffset(const Point& offset)
{
    // Changing the bounds origin is the scroll itself, and each offset change, clamped ones
    // included, reaches the delegate.
    setBounds({offset, bounds().size});
    if (delegate_)
        delegate_->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated)
{
    if (animated)
        View::animateWithDuration(kAnimationDuration, [&] { setOffset(offset); });
    else
        setOffset(offset);
}

Point ScrollView::clampedOffset(const Point& offset) const
{
    // With 1000-wide content in 320-wide bounds, x may range from 0 to 680; content no larger than
    // the bounds pins x at 0.
    const double maxX = std::max(0.0, contentSize_.width - bounds().size.width);
    const double maxY = std::max(0.0, contentSize_.height - bounds().size.height);
    return {std::clamp(offset.x, 0.0, maxX), std::clamp(offset.y, 0.0, maxY)};
}

Point ScrollView::pagedOffset(const Point& offset) const
{
    const Size page = bounds().size;
    // With 320-wide pages, an x of 500 gives 1.5625, which rounds to 2 pages, or 640, before
    // clamping to the content edge. Bounds of zero size leave the offset as it is.
    const Point paged{page.width > 0 ? std::round(offset.x / page.width) * page.width : offset.x,
                      page.height > 0 ? std::round(offset.y / page.height) * page.height : offset.y};
    return clampedOffset(paged);
}

// --- Zoom -----------------------------------------------------------------------------------------

View* ScrollView::zoomView()
{
    return delegate_ ? delegate_->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    if (!zoomView())
        return;
    // The upper bound never falls under the minimum, so a maximum below the minimum pins the scale
    // at the minimum instead of handing std::clamp a reversed range.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (animated)
        View::animateWithDuration(kAnimationDuration, [&] { applyZoom(scale); });
    else
        applyZoom(scale);
    if (delegate_)
        delegate_->scrollViewDidZoom(*this);
}

void ScrollView::zoomAboutPoint(double scale, const Point& point)
{
    View* view = zoomView();
    if (!view)
        return;
    // Both positions are taken before zooming, since the zoom changes how content points map to
    // this view.
    const Point inZoomView = view->convertPointFromView(point, this);
    const Point inWindow = convertPointToView(point, nullptr);
    setZoomScale(scale);
    keepUnder(inZoomView, inWindow);
}

void ScrollView::keepUnder(const Point& inZoomView, const Point& inWindow)
{
    View* view = zoomView();
    if (!view)
        return;
    const Point offset = contentOffset();
    const Point shown = convertPointFromView(inWindow, nullptr);
    const Point inContent = view->convertPointToView(inZoomView, this);
    // `shown - offset` is where the point sits within the visible area, and subtracting that from
    // its content position gives the new offset. For example, content x 300 shown 100 from the
    // left edge gives offset x 200.
    setOffset(clampedOffset({inContent.x - (shown.x - offset.x), inContent.y - (shown.y - offset.y)}));
}

void ScrollView::panContentBy(const Point& distance)
{
    const Point offset = contentOffset();
    setOffset(clampedOffset({offset.x - distance.x, offset.y - distance.y}));
}

void ScrollView::applyZoom(double scale)
{
    View* view = zoomView();
    zoomScale_ = scale;
    // Callers check the zoom view first. Centering at half the scaled size keeps the scaled view's
    // top-left at the content origin.
    const Size size = view->bounds().size;
    view->setTransform(AffineTransformMakeScale(scale, scale));
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    contentSize_ = {size.width * scale, size.height * scale};
    setNeedsLayout();
}

// --- Gestures -------------------------------------------------------------------------------------

ScrollView::Finger* ScrollView::findFinger(uint64_t id)
{
    for (int i = 0; i < fingerCount_; ++i) {
        if (fingers_[i].id == id)
            return &fingers_[i];
    }
    return nullptr;
}

bool ScrollView::observeSubtreeTouch(const ViewTouch& touch)
{
    using Phase = ViewTouch::Phase;
    Finger* finger = findFinger(touch.id);
    if (touch.phase == Phase::Began) {
        if (finger || fingerCount_ == 2)
            return false;
        fingers_[fingerCount_++] = {touch.id, touch.locationInWindow, touch.locationInWindow};
        if (fingerCount_ == 2 && zoomView() && maximumZoomScale_ > minimumZoomScale_) {
            pinching_ = true;
            pinchStartScale_ = zoomScale_;
            pinchStartDistance_ = distance(fingers_[0].current, fingers_[1].current);
            // The anchor is the zoom view's point under the fingers' midpoint, which trackPinch
            // keeps under the moving midpoint.
            pinchAnchor_ = zoomView()->convertPointFromView(midpoint(fingers_[0].current, fingers_[1].current), nullptr);
        }
        return false;
    }
    if (!finger)
        return false;
    finger->current = touch.locationInWindow;
    if (touch.phase == Phase::Moved) {
        if (pinching_) {
            trackPinch();
            return false;
        }
        const bool wasDragging = dragging_;
        trackDrag(*finger);
        // True only on the move that starts a drag, when the scroll view takes the finger over.
        return dragging_ && !wasDragging;
    }
    fingerLifted(*finger);
    return false;
}

void ScrollView::trackPinch()
{
    const double now = distance(fingers_[0].current, fingers_[1].current);
    if (pinchStartDistance_ <= 0)
        return;
    // Starting at scale 1 with the fingers 100 apart, spreading them to 150 asks for scale 1.5,
    // which is then clamped.
    setZoomScale(pinchStartScale_ * now / pinchStartDistance_);
    keepUnder(pinchAnchor_, midpoint(fingers_[0].current, fingers_[1].current));
}

void ScrollView::trackDrag(const Finger& finger)
{
    const bool scrollsX = contentSize_.width > bounds().size.width;
    const bool scrollsY = contentSize_.height > bounds().size.height;
    if (!scrollEnabled_ || fingerCount_ != 1 || (!scrollsX && !scrollsY))
        return;
    if (!dragging_) {
        if (distance(finger.start, finger.current) < kDragThreshold)
            return;
        dragging_ = true;
        fingers_[0].start = finger.current;  // the drag moves the content from here on
        dragStartOffset_ = contentOffset();
        if (delegate_)
            delegate_->scrollViewWillBeginDragging(*this);
        return;
    }
    Point offset{dragStartOffset_.x - (scrollsX ? finger.current.x - finger.start.x : 0),
                 dragStartOffset_.y - (scrollsY ? finger.current.y - finger.start.y : 0)};
    // Moving the finger 50 to the right lowers offset x by 50, so the content follows the finger.
    // Without bounces the offset stays within the edges.
    setOffset(bounces_ ? offset : clampedOffset(offset));
}

void ScrollView::fingerLifted(const Finger& finger)
{
    const uint64_t id = finger.id;
    if (dragging_) {
        dragging_ = false;
        const Point settled = pagingEnabled_ ? pagedOffset(contentOffset()) : clampedOffset(contentOffset());
        if (settled != contentOffset())
            setContentOffset(settled, true);
        if (delegate_)
            delegate_->scrollViewDidEndDragging(*this, false);
    }
    if (pinching_) {
        pinching_ = false;
        if (delegate_)
            delegate_->scrollViewDidEndZooming(*this, zoomView(), zoomScale_);
    }
    // Moving the second finger into the first slot keeps the remaining finger at index 0, where
    // trackDrag expects the only finger.
    if (fingerCount_ == 2 && fingers_[0].id == id)
        fingers_[0] = fingers_[1];
    --fingerCount_;
}
