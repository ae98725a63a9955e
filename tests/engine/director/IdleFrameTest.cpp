// A frame in which nothing that may show changed draws and presents nothing; each kind of change
// makes the next frame draw, and what it changed is in that frame's pixels.

#include "DirectorFixture.h"

#include "../../platform/window/XServer.h"
#include "../sprites/SpriteTestSupport.h"

#include "actions/LMMoveActions.h"
#include "director/LMDirectorIOS.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"
#include "sprites/LMSprite.h"
#include "sprites/LMSpriteBatchNode.h"

#include "foundation/RunLoop.h"
#include "ui/GLLayerView.h"
#include "ui/Window.h"
#include "window/SDLDisplay.h"

#include <functional>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr lmColor4B kGrey{128, 128, 128, 255};

// A layer whose draw has work of its own while `busy` holds, and may change other things as it
// draws (as the sketch scene shows its progress indicator when a run starts).
class BusyLayer : public LMLayerColor {
public:
    static LMRef<BusyLayer> make()
    {
        return lmInit(new BusyLayer, [](BusyLayer& layer) { return layer.initWithColor({0, 0, 0, 0}, 1, 1); });
    }
    bool needsFrame() const override { return busy; }
    void draw() override
    {
        LMLayerColor::draw();
        if (whileDrawing)
            whileDrawing();
    }
    bool busy = false;
    std::function<void()> whileDrawing;
};

// Counts its scheduled updates.
class UpdatingNode : public LMNode {
public:
    static LMRef<UpdatingNode> make()
    {
        return lmInit(new UpdatingNode, [](UpdatingNode& node) { return node.init(); });
    }
    void update(lmTime) override { ++updates; }
    int updates = 0;
};

class IdleFrameTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        scene_ = LMScene::node();
        square_ = LMLayerColor::layerWithColor(kGrey, 8, 8);
        busy_ = BusyLayer::make();
        scene_->addChild(square_.get());
        scene_->addChild(busy_.get());
        director_->runWithScene(scene_.get());
        frames(3);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock_->advance(kFrame);
            turn();
        }
    }
    uint64_t drawn() const { return static_cast<LMDirectorIOS*>(director_)->drawnFrames(); }

    LMRef<LMScene> scene_;
    LMRef<LMLayerColor> square_;
    LMRef<BusyLayer> busy_;
};

TEST_F(IdleFrameTest, AStillSceneDrawsAndPresentsNothingWhileTimeGoesOn)
{
    const uint64_t drawnBefore = drawn(), presentsBefore = display_->presentCount();
    const uint64_t ticksBefore = director_->totalFrames();
    frames(30);
    EXPECT_EQ(drawn(), drawnBefore);
    EXPECT_EQ(display_->presentCount(), presentsBefore);
    EXPECT_EQ(director_->totalFrames(), ticksBefore + 30) << "the frame still runs, only its drawing is skipped";
    EXPECT_EQ(pixelAt(2, 2), (FrameImage::Pixel{128, 128, 128, 255})) << "the last picture stays";
}

TEST_F(IdleFrameTest, EachKindOfChangeDrawsTheNextFrameOnceAndShowsIt)
{
    LMRef<UpdatingNode> updating = UpdatingNode::make();
    scene_->addChild(updating.get());
    struct Case {
        std::string name;
        std::function<void()> change;
        // The pixel at (20, 20) in the frame after the change: the square moved there, or not.
        bool squareAt20;
    };
    const Case cases[] = {
        {"node moved", [&] { square_->setPosition({16, 16}); }, true},
        {"colour changed", [&] { square_->setColor({0, 0, 0}); }, false},
        {"depth changed", [&] { square_->setVertexZ(1); }, false},
        {"hidden", [&] { square_->setVisible(false); }, false},
        {"child added", [&] { scene_->addChild(LMLayerColor::layerWithColor({0, 0, 0, 255}, 4, 4).get()); }, false},
        {"work posted to the run loop", [] { RunLoop::main()->post([] {}); }, false},
        {"a tap", [&] {
             display_->injectPointer({PointerEvent::Phase::Began, 1, {2, 2}, 0, 1});
             display_->injectPointer({PointerEvent::Phase::Ended, 1, {2, 2}, 0, 1});
         }, false},
        {"the scene's draw has work", [&] { busy_->busy = true; }, false},
        {"an update is scheduled", [&] { updating->scheduleUpdate(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        square_->setVisible(true);
        square_->setColor({128, 128, 128});
        square_->setPosition({0, 0});
        square_->setVertexZ(0);
        frames(2);
        const uint64_t presents = display_->presentCount();
        c.change();
        frames(1);
        EXPECT_EQ(display_->presentCount(), presents + 1);
        EXPECT_EQ(pixelAt(20, 20).r == 128, c.squareAt20);
        busy_->busy = false;
        updating->unscheduleUpdate();
        frames(2);
        EXPECT_EQ(display_->presentCount(), presents + 1) << "idle again once the change is shown";
    }
    EXPECT_GT(updating->updates, 0);
}

// The batch node rewrites a moved sprite's quad in its draw: that frame shows the move, and no
// further frame is drawn for it.
TEST_F(IdleFrameTest, EachMoveOfABatchDrawnSpriteDrawsOneFrameThatShowsIt)
{
    const LMRef<LMTexture2D> blue = premultipliedTexture(8, 8, {0, 0, 255, 255}, {0, 0, 255, 255});
    LMRef<LMSpriteBatchNode> batch = LMSpriteBatchNode::batchNodeWithTexture(blue.get());
    LMRef<LMSprite> sprite = LMSprite::spriteWithTexture(blue.get());
    batch->addChild(sprite.get());
    scene_->addChild(batch.get());
    frames(3);
    // Centres on the middle row, so the pixel rows count the same way up or down.
    const int xs[] = {12, 26, 40, 26};
    for (const int x : xs) {
        SCOPED_TRACE(x);
        const uint64_t presents = display_->presentCount();
        sprite->setPosition(PointMake(x, kHeight / 2));
        frames(1);
        EXPECT_EQ(display_->presentCount(), presents + 1);
        EXPECT_EQ(pixelAt(x, static_cast<int>(kHeight / 2)).b, 255);
        frames(2);
        EXPECT_EQ(display_->presentCount(), presents + 1) << "idle again once the move is shown";
    }

    sprite->setVisible(false);
    frames(2);
    const uint64_t presents = display_->presentCount();
    sprite->setPosition(PointMake(12, kHeight / 2));
    frames(2);
    EXPECT_EQ(display_->presentCount(), presents) << "a hidden sprite's move shows nowhere";
}

TEST_F(IdleFrameTest, ARunningActionDrawsEveryFrameUntilItEnds)
{
    square_->runAction(LMMoveBy::actionWithDuration(10 * kFrame, {20, 0}).get());
    const uint64_t presents = display_->presentCount();
    frames(5);
    EXPECT_EQ(display_->presentCount(), presents + 5);
    frames(10);
    const uint64_t ended = display_->presentCount();
    EXPECT_EQ(square_->position().x, 20);
    frames(5);
    EXPECT_EQ(display_->presentCount(), ended);
}

// In a real window on its own tick: a still scene sends nothing to the X server, a moved node
// reaches the screen in the next frame.
TEST_F(IdleFrameTest, AStillSceneInAWindowPresentsNothingAndAChangeShowsAtOnce)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    LMRef<SDLDisplay> window = SDLDisplay::open("idle", {kWidth, kHeight}, 1);
    ASSERT_TRUE(window);
    view_->setDisplay(window);
    window->attachToRunLoop(*RunLoop::main());
    frames(5);
    const auto squareAt20 = [&] { return window->screenshot().pixel(20, 20).r == 128; };
    EXPECT_FALSE(squareAt20());
    const uint64_t drawnBefore = drawn(), presentsBefore = window->presentCount();
    frames(30);
    EXPECT_EQ(drawn(), drawnBefore);
    EXPECT_EQ(window->presentCount(), presentsBefore);

    square_->setPosition({16, 16});
    frames(1);
    EXPECT_EQ(drawn(), drawnBefore + 1);
    EXPECT_EQ(window->presentCount(), presentsBefore + 1);
    EXPECT_TRUE(squareAt20());
    view_->setDisplay(display_);
}

// What a frame's draw changes in the views over the GL view reaches the screen after the frame,
// though the frame's own pixels are those of the last one.
TEST_F(IdleFrameTest, AViewTheDrawChangesReachesTheWindow)
{
    if (!XServer::unavailableReason().empty())
        GTEST_SKIP() << XServer::unavailableReason();
    LMRef<SDLDisplay> window = SDLDisplay::open("idle views", {kWidth, kHeight}, 1);
    ASSERT_TRUE(window);
    LMRef<Window> root = Window::windowWithFrame({PointZero, {kWidth, kHeight}});
    root->addSubview(GLLayerView::viewWithLayer(view_->layer()).get());
    LMRef<View> badge = View::viewWithFrame(RectMake(30, 4, 8, 8));
    badge->setBackgroundColor(ColorMake(0, 0, 1, 1));
    badge->setHidden(true);
    root->addSubview(badge.get());
    root->makeKeyAndVisible();
    window->setRootWindow(root.get());
    view_->setDisplay(window);
    window->attachToRunLoop(*RunLoop::main());
    runFor(5 * kFrame);

    const uint64_t presents = window->presentCount();
    busy_->whileDrawing = [&] { badge->setHidden(false); };
    busy_->busy = true;
    runFor(kFrame);
    EXPECT_GT(window->presentCount(), presents);
    view_->setDisplay(display_);
    window->setRootWindow(nullptr);
}

} // namespace
