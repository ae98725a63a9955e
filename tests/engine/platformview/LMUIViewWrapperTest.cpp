#include "director/LMDirector.h"
#include "foundation/RunLoop.h"
#include "platformview/LMUIViewWrapper.h"
#include "scenes/LMScene.h"

#include "Lifetime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TestHost : public LMUIViewHost {
public:
    View* rootView() const override { return root.get(); }
    bool isTablet() const override { return tablet; }
    Point tabletScale() const override { return PointMake(2.15, 2.15); }

    LMRef<View> root = View::viewWithFrame(RectMake(0, 0, 320, 480));
    bool tablet = false;
};

class MortalView : public View, public Mortal {
public:
    static LMRef<MortalView> make()
    {
        return lmInit(new MortalView, [](MortalView& view) { return view.initWithFrame(RectZero); });
    }
};

class UIViewWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { LMUIViewHost::setCurrent(&host); }
    void TearDown() override
    {
        // The layout pass would hold the test's views past its end.
        RunLoop::main()->runOnce();
        LMUIViewHost::setCurrent(nullptr);
        LMDirector::purgeSharedDirector();
    }
    // A 40 × 20 wrapper of a fresh view.
    LMRef<LMUIViewWrapper> wrapper()
    {
        LMRef<LMUIViewWrapper> made = LMUIViewWrapper::wrapperForUIView(view.get());
        made->setContentSize(SizeMake(40, 20));
        return made;
    }

    TestHost host;
    LMRef<MortalView> view = MortalView::make();
    LMRef<LMScene> scene = LMScene::node();
};

TEST_F(UIViewWrapperTest, PositionUnderASceneFlipsTheYAxis)
{
    LMRef<LMUIViewWrapper> w = wrapper();
    EXPECT_EQ(view->bounds(), RectMake(0, 0, 40, 20));
    scene->addChild(w.get());
    EXPECT_EQ(view->superview(), host.root.get());
    w->setPosition(PointMake(100, 50));
    // The view's top-left corner: (100 − 20, 480 − 50 − 10).
    EXPECT_NEAR(view->transform().tx, 80, 1e-9);
    EXPECT_NEAR(view->transform().ty, 420, 1e-9);
    EXPECT_NEAR(view->transform().a, 1, 1e-9);
}

TEST_F(UIViewWrapperTest, TabletHeightIsScaled)
{
    host.tablet = true;
    host.root->setFrame(RectMake(0, 0, 768, 1024));
    LMRef<LMUIViewWrapper> w = wrapper();
    scene->addChild(w.get());
    w->setAnchorPoint(PointZero);
    EXPECT_NEAR(view->transform().ty, 1024 / 2.15, 1e-9);
}

TEST_F(UIViewWrapperTest, AScaledPhoneContainerKeepsItsOwnHeight)
{
    // The 812-point phone's 320 x 568 container, scaled by 1.17 into the window: its frame is
    // 664.56 high, the views inside it still count 568.
    host.root->setFrame(RectMake(0, 0, 320, 568));
    host.root->setTransform(AffineTransformMakeScale(1.17, 1.17));
    LMRef<LMUIViewWrapper> w = wrapper();
    scene->addChild(w.get());
    w->setAnchorPoint(PointZero);
    w->setPosition(PointMake(10, 24));
    EXPECT_NEAR(view->transform().ty, 568 - 24, 1e-9);
}

TEST_F(UIViewWrapperTest, ParentRotationTurnsThePositionAndTheView)
{
    LMRef<LMNode> turned = LMNode::node();
    turned->setRotation(90);
    LMRef<LMUIViewWrapper> w = wrapper();
    turned->addChild(w.get());
    // Step of the wrapper: (10·cos 90°, 10·sin 90°) = (0, 10) before the y flip; then the
    // parent's turn.
    w->setPosition(PointMake(10, 0));
    EXPECT_NEAR(view->transform().tx, -20, 1e-5);
    EXPECT_NEAR(view->transform().ty, 480, 1e-5);
    EXPECT_NEAR(view->transform().b, 1, 1e-6);
    w->setScaleX(2);
    EXPECT_NEAR(view->transform().tx, -40, 1e-5);
}

TEST_F(UIViewWrapperTest, OpacityAndVisibilityReachTheView)
{
    LMRef<LMUIViewWrapper> w = wrapper();
    scene->addChild(w.get());
    w->setOpacity(128);
    EXPECT_NEAR(view->alpha(), 0.50196, 1e-5);
    w->setVisible(false);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->superview(), host.root.get()) << "hidden, not removed";
    w->removeFromParentAndCleanup(true);
    EXPECT_EQ(view->superview(), nullptr);
    w = nullptr;
    RunLoop::main()->runOnce();  // the layout pass holds the view until the end of the turn
    EXPECT_TRUE(endsWhenReleased(view)) << "the wrapper lets the view go";
}

// What the wrapped view shows: where, how opaque, whether at all.
struct ViewState {
    AffineTransform transform;
    double alpha = 1;
    bool hidden = false;
};

struct SetterCase {
    const char* name;
    std::function<void(LMUIViewWrapper&)> set;
    ViewState expected;
};

void PrintTo(const SetterCase& setter, std::ostream* out)
{
    *out << setter.name;
}

// Each property set once on a 40 × 20 wrapper at (100, 50) under a scene in a root view 480 points
// high, which puts the view's top-left corner at (80, 420). Point (0, 0) of the view goes through
// minus the anchor (−20, −10), the scale, the turn, the step (x, −y), then 480 down.
const SetterCase kSetters[] = {
    // (−18, −9) + (100, −50) + (0, 480).
    {"Scale", [](LMUIViewWrapper& w) { w.setScale(0.9f); }, {{0.9, 0, 0, 0.9, 82, 421}}},
    {"ScaleX", [](LMUIViewWrapper& w) { w.setScaleX(0.5f); }, {{0.5, 0, 0, 1, 90, 420}}},
    {"ScaleY", [](LMUIViewWrapper& w) { w.setScaleY(2); }, {{1, 0, 0, 2, 80, 410}}},
    {"Position", [](LMUIViewWrapper& w) { w.setPosition({150, 60}); }, {{1, 0, 0, 1, 130, 410}}},
    {"PositionInPixels", [](LMUIViewWrapper& w) { w.setPositionInPixels({150, 60}); }, {{1, 0, 0, 1, 130, 410}}},
    // (−20, −10) turned by 90°: (10, −20).
    {"Rotation", [](LMUIViewWrapper& w) { w.setRotation(90); }, {{0, 1, -1, 0, 110, 410}}},
    {"AnchorPoint", [](LMUIViewWrapper& w) { w.setAnchorPoint(PointZero); }, {{1, 0, 0, 1, 100, 430}}},
    // The anchor in pixels becomes (30, 20).
    {"ContentSize", [](LMUIViewWrapper& w) { w.setContentSize({60, 40}); }, {{1, 0, 0, 1, 70, 410}}},
    {"ContentSizeInPixels", [](LMUIViewWrapper& w) { w.setContentSizeInPixels({60, 40}); }, {{1, 0, 0, 1, 70, 410}}},
    // The position places the origin: the anchor is added back after the step.
    {"RelativeAnchorPointOff", [](LMUIViewWrapper& w) { w.setIsRelativeAnchorPoint(false); }, {{1, 0, 0, 1, 100, 430}}},
    {"Opacity", [](LMUIViewWrapper& w) { w.setOpacity(128); }, {{1, 0, 0, 1, 80, 420}, 128 / 255.0}},
    {"Visibility", [](LMUIViewWrapper& w) { w.setVisible(false); }, {{1, 0, 0, 1, 80, 420}, 1, true}},
};

class UIViewWrapperSetterTest : public UIViewWrapperTest, public testing::WithParamInterface<SetterCase> {};

TEST_P(UIViewWrapperSetterTest, ReachesTheViewWhenSetWithoutAMove)
{
    LMRef<LMUIViewWrapper> w = wrapper();
    scene->addChild(w.get());
    w->setPosition(PointMake(100, 50));
    GetParam().set(*w);
    const ViewState& expected = GetParam().expected;
    const AffineTransform& t = view->transform();
    EXPECT_NEAR(t.a, expected.transform.a, 1e-6);
    EXPECT_NEAR(t.b, expected.transform.b, 1e-6);
    EXPECT_NEAR(t.c, expected.transform.c, 1e-6);
    EXPECT_NEAR(t.d, expected.transform.d, 1e-6);
    EXPECT_NEAR(t.tx, expected.transform.tx, 1e-4);
    EXPECT_NEAR(t.ty, expected.transform.ty, 1e-4);
    EXPECT_NEAR(view->alpha(), expected.alpha, 1e-6);
    EXPECT_EQ(view->isHidden(), expected.hidden);
}

INSTANTIATE_TEST_SUITE_P(EveryMirroredProperty, UIViewWrapperSetterTest, testing::ValuesIn(kSetters),
                         [](const testing::TestParamInfo<SetterCase>& param) { return std::string(param.param.name); });

TEST_F(UIViewWrapperTest, PlacedBeforeItHasAParentTheViewFollowsTheParentWhenAdded)
{
    LMRef<LMNode> moved = LMNode::node();
    moved->setPosition(PointMake(30, 40));
    scene->addChild(moved.get());
    LMRef<LMUIViewWrapper> w = wrapper();
    w->setPosition(PointMake(100, 50));
    w->setScale(0.9f);
    moved->addChild(w.get());
    EXPECT_EQ(view->superview(), host.root.get());
    // The parent's step (30, −40) comes first, then the wrapper's own steps: minus the anchor,
    // (10, −50); scaled, (9, −45); its step, (109, −95); then 480 down.
    EXPECT_NEAR(view->transform().tx, 109, 1e-4);
    EXPECT_NEAR(view->transform().ty, 385, 1e-4);
    EXPECT_NEAR(view->transform().a, 0.9, 1e-6);
}

TEST_F(UIViewWrapperTest, AValueTheViewHasIsNotPassedAgain)
{
    LMRef<LMUIViewWrapper> w = wrapper();
    scene->addChild(w.get());
    w->setPosition(PointMake(100, 50));
    w->setOpacity(128);
    // The view slides back to where the wrapper put it, then fades back to its alpha, then moves
    // its frame back; meanwhile the engine sets the same values again, which must not stop the
    // animation.
    const AffineTransform placed = view->transform();
    view->setTransform(AffineTransformTranslate(placed, 0, 100));
    View::animateWithDuration(1, [&] { view->setTransform(placed); });
    w->setPosition(PointMake(100, 50));
    w->setScale(1);
    EXPECT_TRUE(view->isAnimating()) << "the same transform stopped the slide";

    view->removeAllAnimations();
    const double alpha = view->alpha();
    view->setAlpha(0);
    View::animateWithDuration(1, [&] { view->setAlpha(alpha); });
    w->setOpacity(128);
    EXPECT_TRUE(view->isAnimating()) << "the same alpha stopped the fade";

    view->removeAllAnimations();
    const Point centre = view->center();
    view->setCenter(PointMake(0, 0));
    View::animateWithDuration(1, [&] { view->setCenter(centre); });
    w->setContentSize(SizeMake(40, 20));
    EXPECT_TRUE(view->isAnimating()) << "the same frame stopped the move";
}

} // namespace
