#pragma once
// A rectangle on the screen in a tree of views: its place (centre, bounds, transform about the
// centre), how it shows (alpha, hidden, background colour) and how it takes touches. Views keep
// no pixels: a renderer reads their presented values (and asks custom views to draw their own
// content), and tests read model and presented values side by side.
//
// Ownership: a view retains its subviews; the superview, window and controller links are
// non-owning back-pointers, cleared when the link breaks. Main thread only.

#include "AffineTransform.h"
#include "Color.h"
#include "Geometry.h"
#include "LayoutConstraint.h"
#include "Responder.h"
#include "ViewAnimation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BitmapContext;
class LayoutBindings;
class ViewController;
class Window;

// How a view's content (an image view's image) fills its bounds; the platform's numbering.
enum class ViewContentMode : int64_t {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// What a renderer draws for a view besides its background and subviews (no RTTI chains on the
// per-frame path).
enum class ViewKind {
    Plain,
    Label,
    ImageView,
    Button,
    Slider,
    Switch,
    PageControl,
    ActivityIndicator,
    TextInput,
    TextField,
    ScrollView,
    GLLayer,
};

class View : public Responder {
public:
    static LMRef<View> view();
    static LMRef<View> viewWithFrame(const Rect& frame);

    // --- Place --------------------------------------------------------------------------------
    // The box around the transformed bounds, in the superview's coordinates. Setting it moves the
    // centre and takes the size as the bounds size (with a transform other than the identity the
    // result is what the platform leaves undefined: the size is not corrected for the transform).
    Rect frame() const;
    void setFrame(const Rect& frame);
    // The view's own coordinate space: the origin is what the top-left corner shows (a scroll
    // view's content offset), the size is the view's untransformed size.
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    // In the superview's coordinates; the transform acts about it.
    const Point& center() const { return center_; }
    void setCenter(const Point& center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // --- Appearance ---------------------------------------------------------------------------
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    ViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(ViewContentMode mode) { contentMode_ = mode; }

    // --- Custom drawing: the renderer calls `display` for views marked with `setNeedsDisplay` ---
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    // Draws the view's own content (`drawRect` over its bounds) and clears the mark.
    void display(BitmapContext& context);
    // Override to draw in the view's bounds coordinates; the base draws nothing.
    virtual void drawRect(BitmapContext& /*context*/, const Rect& /*rect*/) {}

    // --- Presented values: what the screen shows now, between an animation's start and end ---
    Point presentedCenter() const;
    Rect presentedBounds() const;
    AffineTransform presentedTransform() const;
    double presentedAlpha() const;
    Rect presentedFrame() const;
    bool isAnimating() const { return animations_.isAnimating(); }
    // The transition a running animation shows on this view (None when there is none).
    ViewAnimationTransition transition() const { return animations_.transition(); }
    // Ends every running animation of this view: the presented values jump to the model values and
    // the animations' completions are told they did not finish.
    void removeAllAnimations();
    // Shows an animation of one property without changing its model value (a layer's basic
    // animation, such as a shake of the position: AnimatedProperty::Center).
    void addAnimation(const BasicAnimation& animation);

    // --- Touch handling -----------------------------------------------------------------------
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Off: a second finger on this view while one is down is ignored.
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    // Touches that land on this view go to `handler` instead of the responder chain (the GL view
    // hands them to the engine this way). The event's location is in this view's coordinates.
    using ExternalTouchHandler = std::function<void(const PointerEvent& event)>;
    void setExternalTouchHandler(ExternalTouchHandler handler) { externalTouchHandler_ = std::move(handler); }
    const ExternalTouchHandler& externalTouchHandler() const { return externalTouchHandler_; }

    // A view that watches every touch landing in its subtree (a scroll view's drag and pinch)
    // answers true; the window shows it each touch before the view the touch landed on.
    virtual bool observesSubtreeTouches() const { return false; }
    // Answers true to take the touch over (not as it lands): the view it landed on gets it
    // cancelled, and its later phases come only here.
    virtual bool observeSubtreeTouch(const ViewTouch& /*touch*/) { return false; }

    // The deepest visible, interactive view under `point` (this view's coordinates), or null.
    // Hidden views, views with alpha below 0.01 and views with user interaction off are skipped with
    // their subviews; a point outside a view's bounds misses its subviews too.
    virtual View* hitTest(const Point& point);
    virtual bool pointInside(const Point& point) const;

    // --- Tags ---------------------------------------------------------------------------------
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    // This view or the first descendant (depth first, back to front) with the tag.
    View* viewWithTag(int64_t tag);

    // --- The tree -----------------------------------------------------------------------------
    View* superview() const { return superview_; }
    // Back to front.
    const std::vector<LMRef<View>>& subviews() const { return subviews_; }
    // The window at the root of this view's tree, or null.
    Window* window() const;
    bool isDescendantOfView(const View* view) const;

    // Adding a view takes it from its old superview first; adding an existing subview moves it
    // to the front. Indexes count the subviews without the one being moved. A view cannot be
    // added to itself or to one of its descendants.
    void addSubview(View* view);
    void insertSubviewAtIndex(View* view, size_t index);
    void insertSubviewAboveSubview(View* view, View* sibling);
    void insertSubviewBelowSubview(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void exchangeSubviewAtIndex(size_t first, size_t second);
    void removeFromSuperview();

    // Constraints declared for this view (retained); kept as data for the screens that read them.
    const std::vector<LMRef<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(LayoutConstraint* constraint) { constraints_.emplace_back(constraint); }

    // Layout files: the outlets and actions of this view that a file may bind (the base has
    // none), and the call after the file set the view up with its subviews and bindings.
    virtual void registerBindings(LayoutBindings& /*bindings*/) {}
    virtual void awakeFromLayout() {}

    // Called after the tree changed around this view.
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // --- Coordinates --------------------------------------------------------------------------
    // `view` null means the window's coordinates (of this view's tree).
    Point convertPointToView(const Point& point, const View* view) const;
    Point convertPointFromView(const Point& point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // --- Layout -------------------------------------------------------------------------------
    // Asks for `layoutSubviews` at the end of the current run-loop turn (once, however often asked).
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays this view out now when it is marked, then its subviews that are marked.
    void layoutIfNeeded();
    // Override to place subviews; the base does nothing.
    virtual void layoutSubviews() {}
    // The size the view would like (labels and buttons measure their content); the base answers
    // its bounds size.
    virtual Size sizeThatFits(const Size& size) const;
    void sizeToFit();

    // --- Responder chain ----------------------------------------------------------------------
    // The controller whose view this is, or the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return viewController_; }

    // Answers whether this is a Window (no RTTI chains on hot paths).
    virtual bool isWindow() const { return false; }
    virtual ViewKind viewKind() const { return ViewKind::Plain; }
    std::string description() const override;

    // --- Animations (the platform's class methods; see ViewAnimation.h) ------------------------
    // Block style: the changes `animations` makes to animatable properties are animated.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    ViewAnimationCompletion completion = {});
    static void animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    ViewAnimationCompletion completion = {});
    // Begin/commit style: the changes between the two calls form one named animation. Every
    // animation starts from what is shown at the time, as if from the current state.
    static void beginAnimations(const std::string& name);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    // Called when the named animation ends, with its name and whether it ran to its end.
    // Shows `transition` on `view` while the animation runs (`cache` is accepted and ignored).
    static void setAnimationTransition(ViewAnimationTransition transition, View* view, bool cache);
    static void setAnimationDidStop(std::function<void(const std::string& name, bool finished)> didStop);
    static void commitAnimations();
    // Off: changes apply without animation until switched on again.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    ~View() override;

protected:
    View() = default;
    virtual bool initWithFrame(const Rect& frame);

private:
    friend class ViewController;
    friend class ViewAnimator;

    void insertSubview(View* view, size_t index);
    void detachFromSuperview();
    void notifyMovedToWindow();
    size_t indexOfSubview(const View* view) const;
    // The index of `sibling` once `view` left its place (when it is a subview already).
    size_t indexAfterMoving(const View* view, const View* sibling) const;
    // Maps between this view's bounds coordinates and its superview's.
    Point convertToSuperview(const Point& point) const;
    Point convertFromSuperview(const Point& point) const;
    Point convertToWindow(Point point) const;
    Point convertFromWindow(Point point) const;
    void setViewController(ViewController* controller) { viewController_ = controller; }
    AnimatedValue modelValue(AnimatedProperty property) const;
    AnimatedValue presentedValue(AnimatedProperty property) const;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool needsLayout_ = false;
    bool needsDisplay_ = false;
    ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;
    int64_t tag_ = 0;
    View* superview_ = nullptr;
    std::vector<LMRef<View>> subviews_;
    std::vector<LMRef<LayoutConstraint>> constraints_;
    ViewController* viewController_ = nullptr;
    ExternalTouchHandler externalTouchHandler_;
    ViewAnimationState animations_;
};
