/*
 * Tests the layer multiplex, which keeps exactly one of its layers attached as a child. Switching
 * takes the current layer through onExit and cleanup before the new one gets onEnter. A layer
 * given up through switchToAndReleaseMe is dropped for good. The fixture wraps two recording
 * layers, A and B, in a multiplex inside a running scene. It takes one director turn and then
 * clears the shared log, so each test sees only the calls its own switches cause.
 */
#include "../director/DirectorFixture.h"

#include "scenes/LMLayerMultiplex.h"
#include "scenes/LMScene.h"

#include "Lifetime.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

// A layer that writes each lifecycle call into a caller-owned log as "<name> <event>" and then
// forwards it to LMLayer, so the normal behaviour still runs. Mortal lets tests check when it is
// destroyed.
class RecordingLayer : public LMLayer, public Mortal {
public:
    static LMRef<RecordingLayer> make(const std::string& name, std::vector<std::string>& log)
    {
        LMRef<RecordingLayer> layer = lmInit(new RecordingLayer, [](RecordingLayer& l) { return l.init(); });
        layer->name_ = name;
        // Only the address of the log is kept. In the fixture, log_ is declared before a_ and b_,
        // so it is destroyed after them.
        layer->log_ = &log;
        return layer;
    }
    // The entry is written before the base call, so the log shows the order in which the multiplex
    // issues the calls.
    void onEnter() override { log_->push_back(name_ + " onEnter"); LMLayer::onEnter(); }
    void onExit() override { log_->push_back(name_ + " onExit"); LMLayer::onExit(); }
    void cleanup() override { log_->push_back(name_ + " cleanup"); LMLayer::cleanup(); }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

class LMLayerMultiplexTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        a_ = RecordingLayer::make("A", log_);
        b_ = RecordingLayer::make("B", log_);
        multiplex_ = LMLayerMultiplex::layerWithLayers({a_.get(), b_.get()});
        auto scene = LMScene::node();
        scene->addChild(multiplex_.get());
        director_->runWithScene(scene.get());
        // The turn puts the scene on stage so both layers are running. Clearing afterwards keeps
        // startup entries out of every test's expectations.
        turn();
        log_.clear();
    }

    // Visibility is judged by parenthood: a layer that is not selected is detached from the
    // multiplex, not merely hidden.
    bool shows(LMLayer* layer) const { return layer->parent() == multiplex_.get(); }

    std::vector<std::string> log_;
    LMRef<RecordingLayer> a_;
    LMRef<RecordingLayer> b_;
    LMRef<LMLayerMultiplex> multiplex_;
};

TEST_F(LMLayerMultiplexTest, ShowsOneLayerAtATime)
{
    EXPECT_TRUE(shows(a_.get()));
    EXPECT_FALSE(shows(b_.get()));
    // Going from index 0 to 1 detaches A with cleanup and only then enters B.
    multiplex_->switchTo(1);
    EXPECT_FALSE(shows(a_.get()));
    EXPECT_TRUE(shows(b_.get()));
    EXPECT_EQ(multiplex_->enabledLayer(), 1u);
    EXPECT_EQ(log_, (std::vector<std::string>{"A onExit", "A cleanup", "B onEnter"}));

    log_.clear();
    // Switching to the index already shown is not skipped: B is detached and attached again, so it
    // runs the full exit, cleanup and enter sequence.
    multiplex_->switchTo(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"B onExit", "B cleanup", "B onEnter"}));
    EXPECT_TRUE(shows(b_.get()));
}

TEST_F(LMLayerMultiplexTest, ReleasedLayerIsLetGoAndCannotBeShownAgain)
{
    // After this call A is neither a child nor referenced by the multiplex, so only the test's own
    // reference keeps it alive.
    multiplex_->switchToAndReleaseMe(1);
    EXPECT_TRUE(endsWhenReleased(a_)) << "neither a child nor kept by the multiplex";
    EXPECT_TRUE(shows(b_.get()));
    // Both calls are refused with the same message once a slot has been released.
    EXPECT_LM_ASSERT(multiplex_->switchTo(0), "Released layer in MultiplexLayer switchTo message");
    EXPECT_LM_ASSERT(multiplex_->switchToAndReleaseMe(1), "Released layer in MultiplexLayer switchTo message");
    EXPECT_TRUE(shows(b_.get())) << "a refused switch changes nothing";
}

TEST_F(LMLayerMultiplexTest, RefusesBadIndicesAndEmptyLists)
{
    // Index 2 is one past the two layers, and an empty list is refused when it is built. Neither
    // call disturbs the layer shown.
    EXPECT_LM_ASSERT(multiplex_->switchTo(2), "Invalid index in MultiplexLayer switchTo message");
    EXPECT_LM_ASSERT(LMLayerMultiplex::layerWithLayers({}), "MultiplexLayer needs at least one layer");
    EXPECT_TRUE(shows(a_.get()));
}

} // namespace
