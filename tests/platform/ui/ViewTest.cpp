/*
 * Tests View geometry, coordinate conversion, hit testing, subview order, tag search, deferred
 * layout and the key window. Small helpers build tagged views and read back a parent's subview
 * tags, so order checks compare plain vectors and hit tests compare tags. Checks that go through a
 * rotation use a 1e-9 tolerance, because a quarter turn leaves rounding noise where exact values
 * would be zero.
 */
#include "UiTestFixture.h"

#include "TestSupport.h"

#include "ui/View.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using ViewTest = UiTest;

// Compares the four fields separately within 1e-9. A cosine of pi/2 gives a tiny nonzero number
// rather than exactly 0, so exact equality would fail.
void expectRectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

LMRef<View> tagged(int64_t tag, const Rect& frame)
{
    LMRef<View> view = View::viewWithFrame(frame);
    view->setTag(tag);
    return view;
}

// Tags come out in subviews() order. Bringing a view to the front moves it to the end, so the last
// tag is the front-most view.
std::vector<int64_t> tagsOf(const View& parent)
{
    std::vector<int64_t> tags;
    for (const auto& subview : parent.subviews())
        tags.push_back(subview->tag());
    return tags;
}

TEST_F(ViewTest, FrameIsTheBoxAroundTheBoundsTransformedAboutTheCentre)
{
    struct Case {
        const char* name;
        Rect frame;
        AffineTransform transform;
        Rect expected;
    };
    // Each transform acts about the frame's centre. For scale 2, the centre (60, 45) with a
    // doubled size of 200 x 100 gives an origin of (60-100, 45-50) = (-40, -5). For the quarter
    // turn, the centre (50, 25) and a swapped 50 x 100 box give (25, -25). A translation simply
    // shifts the origin by (30, -10).
    const Case cases[] = {
        {"identity", RectMake(10, 20, 100, 50), AffineTransformIdentity, RectMake(10, 20, 100, 50)},
        {"scale 2 about (60, 45)", RectMake(10, 20, 100, 50), AffineTransformMakeScale(2, 2), RectMake(-40, -5, 200, 100)},
        {"quarter turn about (50, 25)", RectMake(0, 0, 100, 50), AffineTransformMakeRotation(std::numbers::pi / 2),
         RectMake(25, -25, 50, 100)},
        {"translation", RectMake(10, 20, 100, 50), AffineTransformMakeTranslation(30, -10), RectMake(40, 10, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LMRef<View> view = View::viewWithFrame(c.frame);
        view->setTransform(c.transform);
        expectRectNear(view->frame(), c.expected);
        // The transform leaves centre and bounds alone.
        EXPECT_EQ(view->center(), PointMake(RectGetMidX(c.frame), RectGetMidY(c.frame)));
        EXPECT_EQ(view->bounds(), RectMake(0, 0, c.frame.size.width, c.frame.size.height));
    }
}

TEST_F(ViewTest, ConvertsPointsThroughTransformsAndBoundsOrigins)
{
    LMRef<View> root = View::viewWithFrame(RectMake(0, 0, 320, 480));
    LMRef<View> parent = View::viewWithFrame(RectMake(100, 100, 200, 200));
    LMRef<View> child = View::viewWithFrame(RectMake(10, 20, 100, 50));
    root->addSubview(parent.get());
    parent->addSubview(child.get());
    parent->setTransform(AffineTransformMakeScale(2, 2));

    // Child (0, 0) is (10, 20) in the parent, 90 left and 80 up of its centre (200, 200); doubled.
    const Point inRoot = child->convertPointToView({0, 0}, root.get());
    EXPECT_NEAR(inRoot.x, 20, 1e-9);
    EXPECT_NEAR(inRoot.y, 40, 1e-9);
    // Converting back from root inverts the scale and the offsets and returns the child's own
    // origin.
    const Point back = child->convertPointFromView(inRoot, root.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    // A bounds origin scrolls the content: the child's (0, 0) now shows 20 points higher.
    parent->setTransform(AffineTransformIdentity);
    parent->setBounds(RectMake(0, 20, 200, 200));
    // The child's (0, 0) is (10, 20) in the parent, minus the bounds origin (0, 20), giving (10,
    // 0). Adding the parent's frame origin (100, 100) gives (110, 100). Root sits at (0, 0)
    // untransformed, so a nullptr target here gives root's coordinates.
    EXPECT_EQ(child->convertPointToView({0, 0}, nullptr), PointMake(110, 100));

    // A quarter turn takes the top-right corner of a 100 x 50 view to the bottom-right of its box.
    LMRef<View> turned = View::viewWithFrame(RectMake(0, 0, 100, 50));
    root->addSubview(turned.get());
    turned->setTransform(AffineTransformMakeRotation(std::numbers::pi / 2));
    // The centre is (50, 25), so the corner lies at (50, -25) from it. Turning that by +pi/2 gives
    // (25, 50), and adding the centre gives (75, 75).
    const Point corner = turned->convertPointToView({100, 0}, nullptr);
    EXPECT_NEAR(corner.x, 75, 1e-9);
    EXPECT_NEAR(corner.y, 75, 1e-9);
}

TEST_F(ViewTest, HitTestingSkipsHiddenFaintInertAndOutOfBoundsViews)
{
    LMRef<View> back = tagged(99, RectMake(0, 0, 320, 480));
    LMRef<View> a = tagged(1, RectMake(20, 20, 100, 100));
    a->addSubview(tagged(11, RectMake(50, 50, 100, 100)).get());  // sticks out of a
    LMRef<View> hidden = tagged(2, RectMake(200, 20, 100, 100));
    hidden->setHidden(true);
    LMRef<View> faint = tagged(3, RectMake(20, 200, 100, 100));
    faint->setAlpha(0.005);
    LMRef<View> justVisible = tagged(5, RectMake(20, 320, 100, 100));
    justVisible->setAlpha(0.01);
    LMRef<View> inert = tagged(4, RectMake(200, 200, 100, 100));
    inert->setUserInteractionEnabled(false);
    inert->addSubview(tagged(41, RectMake(0, 0, 100, 100)).get());
    // Turned a quarter about its centre, the 100 x 20 frame becomes a box spanning x 150 to 170
    // and y 350 to 450.
    LMRef<View> turned = tagged(6, RectMake(110, 390, 100, 20));  // centre (160, 400)
    turned->setTransform(AffineTransformMakeRotation(std::numbers::pi / 2));
    LMRef<View> front = tagged(7, RectMake(60, 60, 20, 20));  // over a
    for (View* v : {a.get(), hidden.get(), faint.get(), justVisible.get(), inert.get(), turned.get(), front.get()})
        back->addSubview(v);

    struct Case {
        Point point;
        int64_t tag;  // 0: nothing
    };
    // The child 11 spans (70, 70) to (170, 170) in back's coordinates, while a ends at 120, so
    // (140, 140) falls through to back. The front view at 60 to 80 is added last and so beats a
    // and 11. Alpha 0.005 is skipped while 0.01 is hit. (200, 400) lies in the turned view's
    // original frame but outside its turned box.
    const Case cases[] = {
        {{30, 30}, 1},     {{80, 80}, 11},  // inside a and its child
        {{140, 140}, 99},                   // the child's part outside a misses it
        {{70, 70}, 7},                      // the front-most sibling wins
        {{250, 70}, 99},                    // hidden
        {{70, 250}, 99},                    // alpha 0.005
        {{70, 370}, 5},                     // alpha 0.01 still takes touches
        {{250, 250}, 99},                   // user interaction off, with its subview
        {{160, 440}, 6},                    // inside the turned view
        {{200, 400}, 99},                   // inside its untransformed frame only
        {{400, 10}, 0},                     // outside everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        View* hit = back->hitTest(c.point);
        // A null hit is mapped to tag 0 to match the "nothing" rows.
        EXPECT_EQ(hit ? hit->tag() : 0, c.tag);
    }
}

TEST_F(ViewTest, SubviewOrderOperations)
{
    LMRef<View> parent = View::view();
    LMRef<View> a = tagged(1, RectZero), b = tagged(2, RectZero), c = tagged(3, RectZero), d = tagged(4, RectZero);
    parent->addSubview(a.get());
    parent->addSubview(b.get());
    parent->insertSubviewAtIndex(c.get(), 0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{3, 1, 2}));
    parent->insertSubviewAboveSubview(d.get(), c.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{3, 4, 1, 2}));
    // c is taken out first, leaving 4 1 2, and is then put just before b.
    parent->insertSubviewBelowSubview(c.get(), b.get());  // moving an existing subview
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{4, 1, 3, 2}));
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{4, 3, 2, 1}));
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{2, 4, 3, 1}));
    parent->addSubview(d.get());  // adding again brings it to the front
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{2, 3, 1, 4}));
    c->removeFromSuperview();
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{2, 1, 4}));
    EXPECT_EQ(c->superview(), nullptr);

    // Moving a view to another parent takes it from the first.
    LMRef<View> other = View::view();
    other->addSubview(a.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(a->superview(), other.get());
}

TEST_F(ViewTest, AViewCannotBeAddedIntoItsOwnSubtree)
{
    LMRef<View> parent = View::view();
    LMRef<View> child = View::view();
    parent->addSubview(child.get());
    CaptureLog log;
    // Both calls would make the tree a cycle. Each is refused and writes one log line, which is
    // why exactly two are expected.
    child->addSubview(parent.get());
    parent->addSubview(parent.get());
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstFromItself)
{
    LMRef<View> root = tagged(5, RectZero);
    LMRef<View> first = tagged(1, RectZero);
    first->addSubview(tagged(7, RectZero).get());
    LMRef<View> second = tagged(7, RectZero);
    root->addSubview(first.get());
    root->addSubview(second.get());
    // The search checks the view itself first, then each subview's whole subtree in order. The 7
    // nested under first is found before second, which is also tagged 7.
    EXPECT_EQ(root->viewWithTag(5), root.get());
    EXPECT_EQ(root->viewWithTag(7), first->subviews()[0].get());
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

class CountingLayout : public View {
public:
    static LMRef<CountingLayout> make(const Rect& frame)
    {
        return lmInit(new CountingLayout, [&](CountingLayout& v) { return v.initWithFrame(frame); });
    }
    // Only counts calls and lays nothing out, so the tests can see when layout runs.
    void layoutSubviews() override { ++layouts; }
    int layouts = 0;
};

TEST_F(ViewTest, LayoutRunsOnceAtTheEndOfTheTurnAndOnlyForSizeChanges)
{
    LMRef<CountingLayout> view = CountingLayout::make(RectMake(0, 0, 10, 10));
    turn();
    // Creation may schedule a layout of its own, so counts are measured from the value after the
    // first turn.
    const int afterCreation = view->layouts;
    view->setNeedsLayout();
    // Two requests in one turn are merged into a single layout at the end of that turn.
    view->setNeedsLayout();
    EXPECT_EQ(view->layouts, afterCreation);
    turn();
    EXPECT_EQ(view->layouts, afterCreation + 1);

    view->setCenter({50, 50});  // a move needs no layout
    turn();
    EXPECT_EQ(view->layouts, afterCreation + 1);
    // A change of size marks the view for layout, unlike the move above.
    view->setFrame(RectMake(0, 0, 20, 10));
    view->layoutIfNeeded();  // at once, and not again at the end of the turn
    EXPECT_EQ(view->layouts, afterCreation + 2);
    turn();
    EXPECT_EQ(view->layouts, afterCreation + 2);
}

TEST_F(ViewTest, WindowIsTheRootOfTheTreeAndKeyWhenMadeSo)
{
    LMRef<Window> window = makeWindow();
    LMRef<View> child = View::view();
    window->addSubview(child.get());
    EXPECT_EQ(child->window(), window.get());
    EXPECT_EQ(Window::keyWindow(), window.get());
    EXPECT_TRUE(window->isKeyWindow());
    child->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    turn();  // the pending layout lets go of the window
    window = nullptr;
    // Once the test drops its last reference, keyWindow is expected to report nullptr.
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

} // namespace
