#pragma once
// A view that shows part of a larger content (its bounds origin is the content offset), scrolls
// it with one finger and zooms one content view with two, within a scale range: the pinch zooms
// about the point between the fingers and carries the content along as they move together.

#include "View.h"

#include <cstdint>

class ScrollView;

// Every method has the platform's default; not retained by the scroll view.
class ScrollViewDelegate {
public:
    virtual void scrollViewDidScroll(ScrollView&) {}
    // The view that zooming scales; null (the default) turns zooming off.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}

protected:
    ~ScrollViewDelegate() = default;
};

class ScrollView : public View {
public:
    static LMRef<ScrollView> scrollViewWithFrame(const Rect& frame);

    const Size& contentSize() const { return contentSize_; }
    void setContentSize(const Size& size) { contentSize_ = size; }
    // The content point at the top-left corner (the bounds origin). Tells the delegate it
    // scrolled; `animated` moves it over kAnimationDuration.
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(const Point& offset, bool animated = false);

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // --- Zoom ---------------------------------------------------------------------------------
    double zoomScale() const { return zoomScale_; }
    // Clamped to [minimum, maximum]. The delegate's zoom view gets the scale as its transform,
    // stays with its top-left at the content origin, and the content size follows it.
    void setZoomScale(double scale, bool animated = false);
    // Zooms to `scale` (clamped likewise) about `point` (this view's coordinates): the content
    // under it stays under it, as far as the content's edges allow.
    void zoomAboutPoint(double scale, const Point& point);
    // Moves the content by `distance` with the fingers of a two-finger pan, within its edges;
    // turning scrolling off (which stops the one-finger drag) does not stop it.
    void panContentBy(const Point& distance);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    bool isZooming() const { return pinching_; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }

    // --- Scrolling behaviour -------------------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // Lifting the finger settles the offset on a multiple of the bounds size.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    // A drag may pass the content's edges (it springs back when the finger lifts).
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    bool isDragging() const { return dragging_; }

    // The drag and the pinch over the content.
    bool observesSubtreeTouches() const override { return true; }
    bool observeSubtreeTouch(const ViewTouch& touch) override;

    ViewKind viewKind() const override { return ViewKind::ScrollView; }

    static constexpr double kAnimationDuration = 0.3;
    // A finger must move this far before the scroll view takes it over for a drag.
    static constexpr double kDragThreshold = 10;

protected:
    ScrollView() = default;
    bool initWithFrame(const Rect& frame) override;

private:
    struct Finger {
        uint64_t id = 0;
        Point start;    // in window coordinates
        Point current;
    };

    View* zoomView();
    Point clampedOffset(const Point& offset) const;
    Point pagedOffset(const Point& offset) const;
    void setOffset(const Point& offset);
    void applyZoom(double scale);
    void trackDrag(const Finger& finger);
    void trackPinch();
    // Scrolls so that the zoom view's point `inZoomView` shows at `inWindow`, within the edges.
    void keepUnder(const Point& inZoomView, const Point& inWindow);
    void fingerLifted(const Finger& finger);
    Finger* findFinger(uint64_t id);

    Size contentSize_;
    ScrollViewDelegate* delegate_ = nullptr;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    // Gesture state: up to two fingers; the offset when a drag began, the scale, the finger
    // distance and the zoom view's point between the fingers when a pinch began.
    Finger fingers_[2];
    int fingerCount_ = 0;
    bool dragging_ = false;
    bool pinching_ = false;
    Point dragStartOffset_;
    double pinchStartScale_ = 1;
    double pinchStartDistance_ = 0;
    Point pinchAnchor_;
};
