#include "director/LMDirector.h"
#include "foundation/RunLoop.h"
#include "platformview/LMUIViewWrapper.h"
#include "scenes/LMScene.h"

#include "Lifetime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
