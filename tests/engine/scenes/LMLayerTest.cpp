/*
 * Tests LMLayer's defaults and how its touch and accelerometer flags become registrations. A flag
 * may be set at any time, but the layer registers with the touch dispatcher, or becomes the
 * accelerometer delegate, only while it is running in a scene. It gives the registration up when
 * it leaves or when the flag is cleared. The fixture starts a scene through the director and
 * checks that it is running before any test body begins.
 */
#include "../director/DirectorFixture.h"

#include "scenes/LMLayer.h"
#include "scenes/LMScene.h"

#include "TestSupport.h"

namespace {

class LMLayerTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        scene_ = LMScene::node();
        director_->runWithScene(scene_.get());
        turn();
        ASSERT_TRUE(scene_->isRunning());
    }
    void TearDown() override
    {
        // The accelerometer is process-wide. Clearing its delegate stops a pointer to a layer from
        // a finished test reaching the next one.
        Accelerometer::sharedAccelerometer().setDelegate(nullptr);
        DirectorFixture::TearDown();
    }

    // Counts matching handlers rather than returning a flag, so a duplicate registration would
    // show up as 2.
    static size_t registrations(const LMLayer* layer)
    {
        size_t count = 0;
        for (const auto& handler : LMTouchDispatcher::sharedDispatcher()->standardHandlers())
            count += handler->delegate() == layer;
        return count;
    }
    static AccelerometerDelegate* accelerometerDelegate() { return Accelerometer::sharedAccelerometer().delegate(); }

    LMRef<LMScene> scene_;
};

TEST_F(LMLayerTest, SceneAndLayerFillTheWindowAroundTheirCentre)
{
    auto layer = LMLayer::node();
    // Scene and layer share the same defaults: anchor at the centre, the window's size, and
    // relative anchor point off.
    for (LMNode* node : {static_cast<LMNode*>(scene_.get()), static_cast<LMNode*>(layer.get())}) {
        EXPECT_EQ(node->anchorPoint(), PointMake(0.5, 0.5));
        EXPECT_EQ(node->contentSize(), SizeMake(kWidth, kHeight));
        EXPECT_FALSE(node->isRelativeAnchorPoint());
    }
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
}

TEST_F(LMLayerTest, TouchesAreRegisteredExactlyWhileRunning)
{
    auto layer = LMLayer::node();
    layer->setIsTouchEnabled(true);
    EXPECT_EQ(registrations(layer.get()), 0u) << "not running yet: only the flag is stored";

    // Adding the layer to the running scene enters it, and entering registers the stored flag.
    scene_->addChild(layer.get());
    EXPECT_EQ(registrations(layer.get()), 1u);
    // While the layer is running, each flag change registers or unregisters at once.
    layer->setIsTouchEnabled(false);
    EXPECT_EQ(registrations(layer.get()), 0u);
    layer->setIsTouchEnabled(true);
    EXPECT_EQ(registrations(layer.get()), 1u);

    // Leaving the scene drops the registration even though the flag is still set.
    scene_->removeChild(layer.get(), true);
    EXPECT_EQ(registrations(layer.get()), 0u);
}

TEST_F(LMLayerTest, AccelerometerDelegateFromEnterTransitionToExit)
{
    auto first = LMLayer::node();
    auto second = LMLayer::node();
    first->setIsAccelerometerEnabled(true);
    EXPECT_EQ(accelerometerDelegate(), nullptr);
    scene_->addChild(first.get());
    EXPECT_EQ(accelerometerDelegate(), first.get());

    second->setIsAccelerometerEnabled(true);
    scene_->addChild(second.get());
    // There is a single delegate slot, so the layer that entered last holds it.
    EXPECT_EQ(accelerometerDelegate(), second.get());
    scene_->removeChild(first.get(), true);
    // The removal of first has to leave second's delegation in place.
    EXPECT_EQ(accelerometerDelegate(), second.get()) << "a leaving layer clears only its own delegation";

    second->setIsAccelerometerEnabled(false);
    EXPECT_EQ(accelerometerDelegate(), nullptr);
    second->setIsAccelerometerEnabled(true);
    EXPECT_EQ(accelerometerDelegate(), second.get());
    scene_->removeChild(second.get(), true);
    EXPECT_EQ(accelerometerDelegate(), nullptr);
}

TEST_F(LMLayerTest, TargetedLayersMustOverrideTouchBegan)
{
    auto layer = LMLayer::node();
    // The base version asserts with this message, so any layer using targeted touches must supply
    // its own. Null arguments are enough to reach the assertion.
    EXPECT_LM_ASSERT(layer->lmTouchBegan(nullptr, nullptr), "Layer#lmTouchBegan override me");
}

} // namespace
