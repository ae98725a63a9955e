/*
 * Checks how LMNode registers selectors, its per-frame update and actions with the shared
 * scheduler and action manager. It also checks how onEnter, onExit and cleanup resume, pause and
 * drop those registrations. Each tick advances the shared scheduler by 0.5, and the shared log
 * shows in order what ran. Purging the scheduler around every test stops one test's registrations
 * from reaching the next. CountingAction never finishes, so it steps on every tick until it is
 * stopped.
 */
#include "../Recording.h"
#include "TestSupport.h"
#include "actions/LMAction.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Never finishes; logs every step.
class CountingAction : public LMAction {
public:
    static LMRef<CountingAction> make(Log* log) { return lmInit(new CountingAction(log), [](CountingAction& a) { return a.init(); }); }
    void step(lmTime) override { log->push_back("action:step"); }
    bool isDone() const override { return false; }

private:
    explicit CountingAction(Log* into) : log(into) {}
    Log* log;
};

class NodeScheduling : public ::testing::Test {
protected:
    // Fresh singletons, so that the order of per-frame updates is known.
    void SetUp() override { LMScheduler::purgeSharedScheduler(); }
    void TearDown() override { LMScheduler::purgeSharedScheduler(); }
    // A fixed dt of 0.5 makes the "update 0.500000" lines predictable.
    void tick() { LMScheduler::sharedScheduler()->tick(0.5f); }
    Log log;
};

TEST_F(NodeScheduling, RegistrationsWaitForOnEnterAndPauseOnExit)
{
    LMRef<RecordingNode> node = RecordingNode::named(&log, "n");
    node->schedule(LM_SELECTOR(RecordingNode, tick), 0);
    node->scheduleUpdate();
    node->runAction(CountingAction::make(&log).get());
    // The node is not running yet, so its registrations exist but are paused, and the tick runs
    // nothing.
    tick();
    EXPECT_EQ(log, Log{});

    node->onEnter();
    log.clear();
    tick();
    // Per tick, the update runs first, then the action, then the scheduled selector.
    EXPECT_EQ(log, (Log{"n:update 0.500000", "action:step", "n:tick 0.000000"}));

    node->onExit();
    log.clear();
    tick();
    EXPECT_EQ(log, Log{});
    // Cleanup drops everything the node registered before the scheduler is purged.
    node->cleanup();
}

TEST_F(NodeScheduling, RunningNodesRegisterUnpausedAndCleanupRemovesEverything)
{
    LMRef<RecordingNode> node = RecordingNode::named(&log, "n");
    node->onEnter();
    // The node is already running, so these registrations take effect at once, with no onEnter
    // needed.
    node->schedule(LM_SELECTOR(RecordingNode, tick));
    node->scheduleUpdateWithPriority(-1);
    LMRef<CountingAction> action = CountingAction::make(&log);
    action->setTag(5);
    EXPECT_EQ(node->runAction(action.get()), action.get());
    EXPECT_EQ(node->getActionByTag(5), action.get());
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    log.clear();
    tick();
    EXPECT_EQ(log, (Log{"n:update 0.500000", "action:step", "n:tick 0.000000"}));

    node->cleanup();
    log.clear();
    tick();
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The node was not released while registrations were still held elsewhere; this checks that it
    // ends once this reference goes.
    EXPECT_TRUE(endsWhenReleased(node));
}

TEST_F(NodeScheduling, SingleRegistrationsCanBeUndone)
{
    LMRef<RecordingNode> node = RecordingNode::named(&log, "n");
    node->onEnter();
    node->schedule(LM_SELECTOR(RecordingNode, tick), 0);
    node->scheduleUpdate();
    LMRef<CountingAction> tagged = CountingAction::make(&log);
    tagged->setTag(2);
    node->runAction(tagged.get());
    LMRef<CountingAction> plain = CountingAction::make(&log);
    node->runAction(plain.get());

    node->unschedule(LM_SELECTOR(RecordingNode, tick));
    // Unscheduling an empty selector is accepted with no effect; no assertion is expected here.
    node->unschedule(Selector());
    node->unscheduleUpdate();
    node->stopActionByTag(2);
    // Only the action tagged 2 stops; the untagged one is still counted.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAction(plain.get());
    log.clear();
    tick();
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(2), nullptr);
}

TEST_F(NodeScheduling, RemovalWithoutCleanupKeepsRegistrationsPausedForTheNextParent)
{
    LMRef<RecordingNode> first = RecordingNode::named(&log, "first");
    LMRef<RecordingNode> second = RecordingNode::named(&log, "second");
    LMRef<RecordingNode> child = RecordingNode::named(&log, "c");
    first->onEnter();
    second->onEnter();
    first->addChild(child.get());
    child->schedule(LM_SELECTOR(RecordingNode, tick));
    child->runAction(CountingAction::make(&log).get());

    // Removal without cleanup runs onExit, which pauses the selector and action. The action is
    // still held, so it stays counted.
    child->removeFromParentAndCleanup(false);
    log.clear();
    tick();
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(child->numberOfRunningActions(), 1u);

    // Adding the node to a running parent resumes both registrations. No update was scheduled, so
    // none appears.
    second->addChild(child.get());
    log.clear();
    tick();
    EXPECT_EQ(log, (Log{"action:step", "c:tick 0.000000"}));
    child->cleanup();
}

TEST_F(NodeScheduling, MisuseFailsWithTheFixedTexts)
{
    CaptureLog quiet;
    LMRef<RecordingNode> node = RecordingNode::named(&log, "n");
    EXPECT_LM_ASSERT(node->runAction(nullptr), "Argument must be non-nil");
    EXPECT_LM_ASSERT(node->schedule(Selector(), 1), "Argument must be non-nil");
    // A negative interval asserts; the interval 0 used elsewhere is accepted.
    EXPECT_LM_ASSERT(node->schedule(LM_SELECTOR(RecordingNode, tick), -0.5f), "Arguemnt must be positive");
    EXPECT_LM_ASSERT(node->stopActionByTag(kLMActionTagInvalid), "Invalid tag");
    EXPECT_LM_ASSERT(node->getActionByTag(kLMActionTagInvalid), "Invalid tag");
}

} // namespace
