/*
 * Implements the base view: a tree of retained subviews with a plain superview pointer, and
 * geometry stored as center, bounds and transform, from which frame is derived. Each animatable
 * setter tells ViewAnimator before storing the new model value, and the presented getters ask the
 * view's animations what is shown over that model value. Layout requests gather in a global list
 * that one hook, queued for the end of the main run loop's turn, drains. Tree edits set the
 * superview and subview links before sending the move notifications.
 */
#include "View.h"

#include "ViewAnimator.h"
#include "ViewController.h"
#include "Window.h"

#include "Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <memory>

namespace {

// Views waiting for their layout at the end of the turn, retained until then.
std::vector<LMRef<View>> gPendingLayout;
// Alive while a layout hook waits in the main run loop; a loop that is thrown away with the hook
// drops it, so the next request queues a new one.
struct LayoutHook {};
// setNeedsLayout queues a new drain only when this has expired, so all the requests made in one
// turn share one hook.
std::weak_ptr<LayoutHook> gQueuedHook;

void runPendingLayout()
{
    // Reset first, so a layout that asks for more layout queues a fresh hook for a later turn.
    gQueuedHook.reset();
    std::vector<LMRef<View>> pending;
    // Swapped out, so views flagged during this pass go into a new list instead of the one being
    // walked.
    pending.swap(gPendingLayout);
    // layoutIfNeeded also walks subviews, so a view already laid out through an ancestor finds its
    // flag clear and only recurses.
    for (const auto& view : pending)
        view->layoutIfNeeded();
}

} // namespace

LMRef<View> View::view()
{
    return viewWithFrame(RectZero);
}

LMRef<View> View::viewWithFrame(const Rect& frame)
{
    return lmInit(new View, [&](View& v) { return v.initWithFrame(frame); });
}

bool View::initWithFrame(const Rect& frame)
{
    setFrame(frame);
    return true;
}

View::~View()
{
    // Subviews can outlive this view through other references; clearing their back pointer stops
    // them pointing at it.
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
    animations_.cancelAll();
}

// --- Place -------------------------------------------------------------------------------------------

Rect View::frame() const
{
    // Example: bounds size 100×40, an identity transform and center (60, 30) give the centred rect
    // (−50, −20, 100, 40) and the frame (10, 10, 100, 40).
    const Rect centred{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    Rect box = RectApplyAffineTransform(centred, transform_);
    box.origin.x += center_.x;
    box.origin.y += center_.y;
    return box;
}

void View::setFrame(const Rect& frame)
{
    // The frame's midpoint becomes the center and its size the bounds size; the bounds origin is
    // kept.
    setCenter({RectGetMidX(frame), RectGetMidY(frame)});
    setBounds({bounds_.origin, frame.size});
}

void View::setBounds(const Rect& bounds)
{
    // An unchanged bounds neither notifies the animator nor asks for layout; only a size change
    // asks for layout, so moving the bounds origin does not.
    if (bounds == bounds_)
        return;
    const bool resized = bounds.size != bounds_.size;
    // Told before the store, so the old model value is still in place when the animator is called.
    ViewAnimator::willChange(*this, AnimatedProperty::Bounds);
    bounds_ = bounds;
    if (resized)
        setNeedsLayout();
}

void View::setCenter(const Point& center)
{
    ViewAnimator::willChange(*this, AnimatedProperty::Center);
    center_ = center;
}

void View::setTransform(const AffineTransform& transform)
{
    ViewAnimator::willChange(*this, AnimatedProperty::Transform);
    transform_ = transform;
}

void View::setAlpha(double alpha)
{
    ViewAnimator::willChange(*this, AnimatedProperty::Alpha);
    alpha_ = alpha;
}

// --- Presented values --------------------------------------------------------------------------------

AnimatedValue View::modelValue(AnimatedProperty property) const
{
    switch (property) {
    case AnimatedProperty::Center: return AnimatedValue::of(center_);
    case AnimatedProperty::Bounds: return AnimatedValue::of(bounds_);
    case AnimatedProperty::Transform: return AnimatedValue::of(transform_);
    // Alpha leaves the switch to the shared return, which also covers any value outside the listed
    // cases.
    case AnimatedProperty::Alpha: break;
    }
    return AnimatedValue::of(alpha_);
}

AnimatedValue View::presentedValue(AnimatedProperty property) const
{
    return animations_.presented(property, modelValue(property));
}

Point View::presentedCenter() const { return presentedValue(AnimatedProperty::Center).point(); }
Rect View::presentedBounds() const { return presentedValue(AnimatedProperty::Bounds).rect(); }
AffineTransform View::presentedTransform() const { return presentedValue(AnimatedProperty::Transform).transform(); }
double View::presentedAlpha() const { return presentedValue(AnimatedProperty::Alpha).scalar(); }

Rect View::presentedFrame() const
{
    // Same derivation as frame, but from the values on screen instead of the model values.
    const Size size = presentedBounds().size;
    const Point centre = presentedCenter();
    Rect box = RectApplyAffineTransform({{-size.width / 2, -size.height / 2}, size}, presentedTransform());
    box.origin.x += centre.x;
    box.origin.y += centre.y;
    return box;
}

void View::removeAllAnimations()
{
    animations_.cancelAll();
}

void View::addAnimation(const BasicAnimation& animation)
{
    // An explicit animation starts now on a linear curve and always allows user interaction;
    // repeat and autoreverse come from the animation.
    ViewAnimationGroup::Timing timing;
    timing.begin = ViewAnimator::now();
    timing.duration = animation.duration;
    timing.curve = ViewAnimationCurve::Linear;
    timing.repeatCount = animation.repeatCount;
    timing.autoreverses = animation.autoreverses;
    timing.allowUserInteraction = true;
    auto group = ViewAnimationGroup::group(timing, {});
    animations_.startExplicit(animation.property, animation.from, animation.to, *group);
    group->schedule();
}

void View::display(BitmapContext& context)
{
    // Cleared before drawing, so a redisplay flag set during drawRect is not lost.
    needsDisplay_ = false;
    drawRect(context, bounds_);
}

// --- Hit testing -------------------------------------------------------------------------------------

bool View::pointInside(const Point& point) const
{
    return RectContainsPoint(bounds_, point);
}

View* View::hitTest(const Point& point)
{
    // Hidden views, views with touches off, alpha below 0.01, or animations that block interaction
    // take no touches, and neither do their subviews.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || animations_.blocksUserInteraction())
        return nullptr;
    // The point is in this view's bounds space; outside it no subview is tried, even one that
    // reaches past the bounds.
    if (!pointInside(point))
        return nullptr;
    // Last subview first, so the front-most one that answers wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* subview = it->get();
        if (View* hit = subview->hitTest(subview->convertFromSuperview(point)))
            return hit;
    }
    return this;
}

View* View::viewWithTag(int64_t tag)
{
    // Depth first in subview order; this view is checked before its subviews, and the first match
    // is returned.
    if (tag_ == tag)
        return this;
    for (const auto& subview : subviews_) {
        if (View* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// --- The tree ------------------------------------------------------------------------------------------

Window* View::window() const
{
    const View* root = this;
    while (root->superview_)
        root = root->superview_;
    // Only a root that is a window counts; a detached tree gives null.
    return root->isWindow() ? static_cast<Window*>(const_cast<View*>(root)) : nullptr;
}

bool View::isDescendantOfView(const View* view) const
{
    // A view counts as a descendant of itself.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view)
            return true;
    }
    return false;
}

size_t View::indexOfSubview(const View* view) const
{
    const auto found = std::find_if(subviews_.begin(), subviews_.end(),
                                    [view](const LMRef<View>& subview) { return subview.get() == view; });
    // Answers subviews_.size() when the view is not a subview.
    return static_cast<size_t>(found - subviews_.begin());
}

void View::addSubview(View* view)
{
    insertSubviewAtIndex(view, subviews_.size());
}

void View::insertSubviewAtIndex(View* view, size_t index)
{
    if (!view)
        return;
    // Refuses to add this view or any of its ancestors, which would make a cycle.
    if (isDescendantOfView(view)) {
        lmLog("View: cannot add %s to itself or to one of its descendants", view->description().c_str());
        return;
    }
    insertSubview(view, index);
}

size_t View::indexAfterMoving(const View* view, const View* sibling) const
{
    // Example: with subviews [A, B, C], moving A below C. C is at 2 and A sits before it, so the
    // index becomes 1; once A is taken out, [B, C] gets A at 1, giving [B, A, C].
    const size_t index = indexOfSubview(sibling);
    const bool movesFromBelow = view && view->superview_ == this && indexOfSubview(view) < index;
    return movesFromBelow ? index - 1 : index;
}

void View::insertSubviewAboveSubview(View* view, View* sibling)
{
    // A sibling that is null, not a subview here, or the view itself falls back to adding on top.
    if (!sibling || sibling->superview_ != this || sibling == view)
        return addSubview(view);
    insertSubviewAtIndex(view, indexAfterMoving(view, sibling) + 1);
}

void View::insertSubviewBelowSubview(View* view, View* sibling)
{
    if (!sibling || sibling->superview_ != this || sibling == view)
        return addSubview(view);
    insertSubviewAtIndex(view, indexAfterMoving(view, sibling));
}

void View::insertSubview(View* view, size_t index)
{
    // Holds the view while it leaves its old parent, whose reference may be the last.
    LMRef<View> keep(view);
    Window* oldWindow = view->window();
    const bool sameParent = view->superview_ == this;
    // A reorder within this view changes only the order: it sends no notifications and makes no
    // layout request.
    if (sameParent) {
        // Moving within this view: the index counts the other subviews.
        subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(indexOfSubview(view)));
    } else {
        view->detachFromSuperview();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    if (sameParent)
        return;
    // The link is set before the notifications, so they see the new parent.
    view->superview_ = this;
    didAddSubview(view);
    view->didMoveToSuperview();
    // Window notifications go to the whole subtree, and only when the window really changed.
    if (view->window() != oldWindow)
        view->notifyMovedToWindow();
    setNeedsLayout();
}

void View::bringSubviewToFront(View* view)
{
    // The view is taken out before inserting, so the clamped index puts it last.
    if (view && view->superview_ == this)
        insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(View* view)
{
    if (view && view->superview_ == this)
        insertSubview(view, 0);
}

void View::exchangeSubviewAtIndex(size_t first, size_t second)
{
    if (first >= subviews_.size() || second >= subviews_.size())
        return;
    // Out-of-range indices do nothing; a swap sends no notifications and asks for no layout.
    std::swap(subviews_[first], subviews_[second]);
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    // The parent's reference may be the last one; this keeps the view alive through the
    // notifications.
    LMRef<View> keep(this);
    // Read before detaching, since afterwards the view has no window.
    const bool wasInWindow = window() != nullptr;
    detachFromSuperview();
    didMoveToSuperview();
    if (wasInWindow)
        notifyMovedToWindow();
}

void View::detachFromSuperview()
{
    View* parent = superview_;
    if (!parent)
        return;
    parent->willRemoveSubview(this);
    superview_ = nullptr;
    // Erasing may free this view: callers hold a reference.
    parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(parent->indexOfSubview(this)));
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    for (const auto& subview : subviews_)
        subview->notifyMovedToWindow();
}

// --- Coordinates ---------------------------------------------------------------------------------------

Point View::convertToSuperview(const Point& point) const
{
    // Example: with bounds (0, 0, 100, 40), center (60, 30) and an identity transform, point (0,
    // 0) is offset (−50, −20) from the bounds centre and lands at (10, 10), the frame's origin.
    const Point offset{point.x - (bounds_.origin.x + bounds_.size.width / 2),
                       point.y - (bounds_.origin.y + bounds_.size.height / 2)};
    const Point moved = PointApplyAffineTransform(offset, transform_);
    return {center_.x + moved.x, center_.y + moved.y};
}

Point View::convertFromSuperview(const Point& point) const
{
    const Point offset{point.x - center_.x, point.y - center_.y};
    // The inverse of convertToSuperview: undo the transform about the center, then shift into
    // bounds space.
    const Point unmoved = PointApplyAffineTransform(offset, AffineTransformInvert(transform_));
    return {unmoved.x + bounds_.origin.x + bounds_.size.width / 2,
            unmoved.y + bounds_.origin.y + bounds_.size.height / 2};
}

// The root's bounds space is the window's space (a window's frame is the screen).
Point View::convertToWindow(Point point) const
{
    // Each step maps into the parent's bounds space; the root's own transform is never applied.
    for (const View* v = this; v->superview_; v = v->superview_)
        point = v->convertToSuperview(point);
    return point;
}

Point View::convertFromWindow(Point point) const
{
    std::vector<const View*> chain;
    // Gathered upward and applied downward, because converting from the window has to start at the
    // view nearest the root.
    for (const View* v = this; v->superview_; v = v->superview_)
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->convertFromSuperview(point);
    return point;
}

Point View::convertPointToView(const Point& point, const View* view) const
{
    const Point inWindow = convertToWindow(point);
    // A null view means window coordinates.
    return view ? view->convertFromWindow(inWindow) : inWindow;
}

Point View::convertPointFromView(const Point& point, const View* view) const
{
    const Point inWindow = view ? view->convertToWindow(point) : point;
    return convertFromWindow(inWindow);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    const Point corners[4] = {rect.origin,
                              {rect.origin.x + rect.size.width, rect.origin.y},
                              {rect.origin.x, rect.origin.y + rect.size.height},
                              {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    // All four corners are mapped and boxed, so under a rotation the result can be larger than the
    // rectangle; the box starts at the first corner.
    Point low = convertPointToView(corners[0], view), high = low;
    for (const Point& corner : corners) {
        const Point p = convertPointToView(corner, view);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low, {high.x - low.x, high.y - low.y}};
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    // Converting from a view is that view converting to this one.
    return view ? view->convertRectToView(rect, this) : convertRectToView(rect, nullptr);
}

// --- Layout ----------------------------------------------------------------------------------------------

void View::setNeedsLayout()
{
    if (needsLayout_)
        return;
    needsLayout_ = true;
    gPendingLayout.emplace_back(this);
    if (!gQueuedHook.expired())
        return;
    auto hook = std::make_shared<LayoutHook>();
    gQueuedHook = hook;
    RunLoop::main().performAtEndOfTurn([hook] { runPendingLayout(); });
}

void View::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a request made inside it queues the view again for a
        // later pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Indexed and re-reading the size, so subviews added by layoutSubviews are visited too.
    for (size_t i = 0; i < subviews_.size(); ++i)
        subviews_[i]->layoutIfNeeded();
}

Size View::sizeThatFits(const Size&) const
{
    // By default a view fits its current size, whatever size is offered.
    return bounds_.size;
}

void View::sizeToFit()
{
    const Rect old = frame();
    setFrame({old.origin, sizeThatFits(old.size)});
}

// --- Responder chain -----------------------------------------------------------------------------------

Responder* View::nextResponder() const
{
    // A view's controller comes before its superview in the responder chain.
    if (viewController_)
        return viewController_;
    return superview_;
}

std::string View::description() const
{
    const Rect box = frame();
    return LMObject::description() + lmFormat(" frame = (%g %g; %g %g) tag = %lld", box.origin.x, box.origin.y,
                                              box.size.width, box.size.height, static_cast<long long>(tag_));
}

// --- Animations ------------------------------------------------------------------------------------------

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               ViewAnimationCompletion completion)
{
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                               const std::function<void()>& animations, ViewAnimationCompletion completion)
{
    ViewAnimator::Transaction transaction;
    transaction.duration = duration;
    transaction.delay = delay;
    // Bits 16 and 17 of the options pick the curve.
    transaction.curve = static_cast<ViewAnimationCurve>((options >> 16) & 3);
    transaction.repeats = (options & kViewAnimationOptionRepeat) != 0;
    transaction.autoreverses = (options & kViewAnimationOptionAutoreverse) != 0;
    transaction.allowUserInteraction = (options & kViewAnimationOptionAllowUserInteraction) != 0;
    transaction.completion = std::move(completion);
    ViewAnimator::begin(std::move(transaction));
    // Null animations still commit, so the completion still reaches the animator.
    if (animations)
        animations();
    ViewAnimator::commit();
}

void View::beginAnimations(const std::string& name)
{
    ViewAnimator::Transaction transaction;
    transaction.name = name;
    // Opens a transaction with default settings; the setters below edit it until commitAnimations.
    ViewAnimator::begin(std::move(transaction));
}

void View::setAnimationDuration(double duration)
{
    // With no open transaction, these setters do nothing.
    if (auto* open = ViewAnimator::current())
        open->duration = duration;
}

void View::setAnimationDelay(double delay)
{
    if (auto* open = ViewAnimator::current())
        open->delay = delay;
}

void View::setAnimationCurve(ViewAnimationCurve curve)
{
    if (auto* open = ViewAnimator::current())
        open->curve = curve;
}

void View::setAnimationTransition(ViewAnimationTransition transition, View* view, bool /*cache*/)
{
    if (auto* open = ViewAnimator::current()) {
        open->transition = transition;
        open->transitionView = LMRef<View>(view);
    }
}

void View::setAnimationDidStop(std::function<void(const std::string& name, bool finished)> didStop)
{
    if (auto* open = ViewAnimator::current())
        open->didStop = std::move(didStop);
}

void View::commitAnimations()
{
    ViewAnimator::commit();
}

void View::setAnimationsEnabled(bool enabled)
{
    ViewAnimator::setEnabled(enabled);
}

bool View::areAnimationsEnabled()
{
    return ViewAnimator::isEnabled();
}
