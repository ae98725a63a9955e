/*
 * Tests the action manager as driven by the shared scheduler. Adding an action starts it on its
 * target, and the manager then holds both. Each tick steps every unpaused target's actions in the
 * order they were added, at update priority 0. A finished action is stopped and dropped before the
 * next one is stepped. A step may add or remove actions, clear a whole target, or purge the
 * manager and scheduler, and the current walk still finishes correctly. The journal records each
 * probe call in order.
 */
#include "Probes.h"
#include "TestSupport.h"

namespace {

using LMActionManagerTest = SchedulingTest;

// One target with actions a, b, c (by default never done), stepped through the scheduler.
struct ThreeActions {
    ThreeActions(CallLog& journal, int aSteps = 0)
        : node(Probe::make("node", journal)),
          a(ProbeAction::make("a", journal, aSteps)),
          b(ProbeAction::make("b", journal)),
          c(ProbeAction::make("c", journal))
    {
        // The order of adding is the order of stepping. The journal is cleared afterwards so tests
        // see tick output, not the three start entries.
        for (ProbeAction* action : {a.get(), b.get(), c.get()})
            LMActionManager::sharedManager()->addAction(action, node.get(), false);
        journal.clear();
    }
    LMRef<Probe> node;
    LMRef<ProbeAction> a, b, c;
};

TEST_F(LMActionManagerTest, ActionsStartWhenAddedAndStepEveryFrame)
{
    auto node = Probe::make("node", journal);
    auto action = ProbeAction::make("a", journal, 2);
    manager()->addAction(action.get(), node.get(), false);
    EXPECT_EQ(journal, (CallLog{"a.start"}));
    EXPECT_EQ(action->target(), node.get());
    // The manager now holds both the target and the action.
    EXPECT_TRUE(heldElsewhere(node));
    EXPECT_TRUE(heldElsewhere(action));

    // With two steps, action a stops at the end of the second tick, inside the same frame as its
    // last step.
    scheduler()->tick(0.25f);
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.start", "a.step", "a.step", "a.stop"}));
    EXPECT_FLOAT_EQ(action->lastStep, 0.25f);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 0u);
    // Stopping clears target but keeps originalTarget. Removal then lets go of both the action and
    // the node.
    EXPECT_EQ(action->target(), nullptr);
    EXPECT_EQ(action->originalTarget(), node.get());
    EXPECT_TRUE(endsWhenReleased(node));
    EXPECT_TRUE(endsWhenReleased(action));
}

TEST_F(LMActionManagerTest, TheManagerIsThePriorityZeroUpdate)
{
    auto early = Probe::make("early", journal);
    auto late = Probe::make("late", journal);
    auto node = Probe::make("node", journal);
    // Registered in reverse order on purpose, so the result can only come from priority: -1 runs
    // before the manager at 0, and 1 runs after it.
    scheduler()->scheduleUpdateForTarget(late.get(), 1, false);
    scheduler()->scheduleUpdateForTarget(early.get(), -1, false);
    manager()->addAction(ProbeAction::make("a", journal).get(), node.get(), false);
    journal.clear();
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"early.update", "a.step", "late.update"}));
}

TEST_F(LMActionManagerTest, AnActionThatFinishesIsGoneBeforeTheNextIsStepped)
{
    ThreeActions t(journal, 1);
    // By the time b steps, a has already finished and been removed, leaving two actions.
    t.b->onStep = [&] { EXPECT_EQ(manager()->numberOfRunningActionsInTarget(t.node.get()), 2u); };
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.step", "a.stop", "b.step", "c.step"}));
}

// A hook in action a or b, then two frames: which steps ran.
TEST_F(LMActionManagerTest, StepsMayRemoveAndAddActions)
{
    struct Case {
        const char* what;
        std::function<void(ThreeActions&, LMRef<ProbeAction>& extra)> hookInB;
        CallLog firstFrame;
        CallLog secondFrame;
    };
    // Removing an action that has already stepped takes effect from the next frame. Removing one
    // not yet reached skips it in this frame too: c, whether removed directly or by its tag 7.
    // Clearing the target skips everything after b. An appended action d starts immediately and is
    // stepped after c in the same frame.
    const Case cases[] = {
        {"its own removal", [](ThreeActions& t, auto&) { LMActionManager::sharedManager()->removeAction(t.b.get()); },
         {"a.step", "b.step", "c.step"}, {"a.step", "c.step"}},
        {"an earlier action", [](ThreeActions& t, auto&) { LMActionManager::sharedManager()->removeAction(t.a.get()); },
         {"a.step", "b.step", "c.step"}, {"b.step", "c.step"}},
        {"a later action", [](ThreeActions& t, auto&) { LMActionManager::sharedManager()->removeAction(t.c.get()); },
         {"a.step", "b.step"}, {"a.step", "b.step"}},
        {"all actions of the target",
         [](ThreeActions& t, auto&) { LMActionManager::sharedManager()->removeAllActionsFromTarget(t.node.get()); },
         {"a.step", "b.step"}, {}},
        {"by tag", [](ThreeActions& t, auto&) { LMActionManager::sharedManager()->removeActionByTag(7, t.node.get()); },
         {"a.step", "b.step"}, {"a.step", "b.step"}},
        {"an append",
         [](ThreeActions& t, LMRef<ProbeAction>& extra) {
             LMActionManager::sharedManager()->addAction(extra.get(), t.node.get(), false);
         },
         {"a.step", "b.step", "d.start", "c.step", "d.step"}, {"a.step", "b.step", "c.step", "d.step"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        ThreeActions t(journal);
        t.c->setTag(7);
        LMRef<ProbeAction> extra = ProbeAction::make("d", journal);
        // The hook fires only in the first frame, so the second frame shows the lasting effect.
        bool once = true;
        t.b->onStep = [&] {
            if (std::exchange(once, false))
                c.hookInB(t, extra);
        };
        scheduler()->tick(0.25f);
        EXPECT_EQ(journal, c.firstFrame);
        journal.clear();
        scheduler()->tick(0.25f);
        EXPECT_EQ(journal, c.secondFrame);

        // Clearing the target afterwards must release every action, including d, and the node.
        manager()->removeAllActionsFromTarget(t.node.get());
        EXPECT_TRUE(endsWhenReleased(t.node));
        for (LMRef<ProbeAction>* action : {&t.a, &t.b, &t.c, &extra})
            EXPECT_TRUE(endsWhenReleased(*action));
    }
}

TEST_F(LMActionManagerTest, TheFirstStepRemovingItselfAndTheNextLeavesTheThirdToRun)
{
    ThreeActions t(journal);
    // Removing a and then b from inside a's step must not derail the walk: c is still reached.
    t.a->onStep = [&] {
        manager()->removeAction(t.a.get());
        manager()->removeAction(t.b.get());
    };
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.step", "c.step"}));
}

TEST_F(LMActionManagerTest, StoppingAllFromACallbackFreesTheTargetAfterItsTurn)
{
    ThreeActions t(journal);
    auto other = Probe::make("other", journal);
    // A second target whose action must still step after node's actions are all removed mid-walk.
    manager()->addAction(ProbeAction::make("x", journal).get(), other.get(), false);
    journal.clear();
    t.a->onStep = [&] {
        manager()->removeAllActionsFromTarget(t.node.get());
        // The running action is kept alive until its step has returned.
        EXPECT_TRUE(heldElsewhere(t.a));
        // The node is also kept alive until a's step returns. Both are released once the tick is
        // over.
        EXPECT_TRUE(heldElsewhere(t.node));
    };
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.step", "x.step"}));
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(t.node.get()), 0u);
    EXPECT_TRUE(endsWhenReleased(t.a));
    EXPECT_TRUE(endsWhenReleased(t.node));
}

TEST_F(LMActionManagerTest, PausedTargetsKeepTheirActionsUnstepped)
{
    auto node = Probe::make("node", journal);
    auto a = ProbeAction::make("a", journal, 1);
    manager()->addAction(a.get(), node.get(), true);
    // A target that already has actions keeps its pause state.
    manager()->addAction(ProbeAction::make("b", journal).get(), node.get(), false);
    scheduler()->tick(0.25f);
    // Target node was created paused, so a never stepped, and both actions remain.
    EXPECT_EQ(a->steps, 0);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 2u);

    manager()->resumeTarget(node.get());
    journal.clear();
    scheduler()->tick(0.25f);
    // After resuming, a takes its single step and stops, then b steps.
    EXPECT_EQ(journal, (CallLog{"a.step", "a.stop", "b.step"}));

    manager()->pauseTarget(node.get());
    journal.clear();
    scheduler()->tick(0.25f);
    // Pausing again stops every action of the target, not only newly added ones.
    EXPECT_TRUE(journal.empty());
}

TEST_F(LMActionManagerTest, TagLookUpFindsTheFirstAdded)
{
    auto node = Probe::make("node", journal);
    auto first = ProbeAction::make("first", journal);
    auto second = ProbeAction::make("second", journal);
    first->setTag(3);
    second->setTag(3);
    manager()->addAction(first.get(), node.get(), false);
    manager()->addAction(second.get(), node.get(), false);
    // When tags repeat, look-up returns the earliest added. A null target yields null here, while
    // removeActionByTag asserts on a null target.
    EXPECT_EQ(manager()->getActionByTag(3, node.get()), first.get());
    EXPECT_EQ(manager()->getActionByTag(4, node.get()), nullptr);
    EXPECT_EQ(manager()->getActionByTag(3, nullptr), nullptr);

    // Each removal takes only the first match, so the second action becomes the one found.
    manager()->removeActionByTag(3, node.get());
    EXPECT_EQ(manager()->getActionByTag(3, node.get()), second.get());
    manager()->removeActionByTag(3, node.get());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 0u);
    EXPECT_TRUE(endsWhenReleased(node));
}

TEST_F(LMActionManagerTest, MisuseFailsWithItsMessage)
{
    // Captures the log output of the assertions below so it stays out of the test output.
    CaptureLog quiet;
    auto node = Probe::make("node", journal);
    auto other = Probe::make("other", journal);
    auto action = ProbeAction::make("a", journal);
    manager()->addAction(action.get(), node.get(), false);
    EXPECT_LM_ASSERT(manager()->addAction(nullptr, node.get(), false), "Argument action must be non-nil");
    EXPECT_LM_ASSERT(manager()->addAction(action.get(), nullptr, false), "Argument target must be non-nil");
    EXPECT_LM_ASSERT(manager()->addAction(action.get(), node.get(), false), "runAction: Action already running");
    EXPECT_LM_ASSERT(manager()->removeActionByTag(kLMActionTagInvalid, node.get()), "Invalid tag");
    EXPECT_LM_ASSERT(manager()->removeActionByTag(1, nullptr), "Target should be ! nil");
    EXPECT_LM_ASSERT(manager()->getActionByTag(kLMActionTagInvalid, node.get()), "Invalid tag");
    // None of the refused calls changed the count on either target.
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node.get()), 1u);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(other.get()), 0u);
}

TEST_F(LMActionManagerTest, OneActionRunsOnOneTargetAtATime)
{
    CaptureLog quiet;
    auto first = Probe::make("first", journal);
    auto second = Probe::make("second", journal);
    auto action = ProbeAction::make("a", journal, 1);
    manager()->addAction(action.get(), first.get(), false);
    // An action running on one target is refused on another, and nothing is added there.
    EXPECT_LM_ASSERT(manager()->addAction(action.get(), second.get(), false), "runAction: Action already running");
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(second.get()), 0u);

    // Once it has left the first target, it may run on another.
    manager()->removeAllActionsFromTarget(first.get());
    manager()->addAction(action.get(), second.get(), false);
    scheduler()->tick(0.25f);
    // The one-step action finishes in this tick on the second target, after which nothing holds
    // it.
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(second.get()), 0u);
    EXPECT_TRUE(endsWhenReleased(action));
}

class SecondManager : public LMActionManager {};

TEST_F(LMActionManagerTest, ASecondInstanceIsRefused)
{
    CaptureLog quiet;
    LMActionManager* shared = manager();
    // Constructing any further manager asserts with the singleton message and leaves the shared
    // instance in place.
    EXPECT_LM_ASSERT(new SecondManager, kSecondSingletonText);
    EXPECT_EQ(LMActionManager::sharedManager(), shared);
}

TEST_F(LMActionManagerTest, PurgingReleasesActionsAndTargets)
{
    auto node = Probe::make("node", journal);
    auto action = ProbeAction::make("a", journal);
    manager()->addAction(action.get(), node.get(), false);
    LMActionManager::purgeSharedManager();
    EXPECT_TRUE(endsWhenReleased(node));
    EXPECT_TRUE(endsWhenReleased(action));

    // A fresh manager registers itself again.
    node = Probe::make("node", journal);
    action = ProbeAction::make("a", journal);
    // manager() creates a fresh shared manager, which registers with the scheduler again, so this
    // tick steps its action.
    manager()->addAction(action.get(), node.get(), false);
    journal.clear();
    scheduler()->tick(0.25f);
    EXPECT_EQ(journal, (CallLog{"a.step"}));
}

TEST_F(LMActionManagerTest, PurgingTheSchedulerPurgesTheManagerFirst)
{
    auto node = Probe::make("node", journal);
    manager()->addAction(ProbeAction::make("a", journal).get(), node.get(), false);
    // Purging the scheduler also releases the manager's hold on the node.
    LMScheduler::purgeSharedScheduler();
    EXPECT_TRUE(endsWhenReleased(node));

    // Without this the manager would have outlived its registration and never step again.
    node = Probe::make("node", journal);
    auto action = ProbeAction::make("b", journal);
    // The new manager's action steps once on the new scheduler.
    manager()->addAction(action.get(), node.get(), false);
    scheduler()->tick(0.25f);
    EXPECT_EQ(action->steps, 1);
}

TEST_F(LMActionManagerTest, PurgeDuringTheUpdateFreesTheManagerAfterIt)
{
    // Through the frame's tick, and with the update called on its own.
    const std::function<void()> frames[] = {
        [] { LMScheduler::sharedScheduler()->tick(0.25f); },
        [] { LMActionManager::sharedManager()->update(0.25f); },
    };
    for (const auto& frame : frames) {
        journal.clear();
        ThreeActions t(journal);
        // Both purges happen inside a's step, yet b and c still step in this frame. The node and a
        // are released only after it.
        t.a->onStep = [&] {
            LMActionManager::purgeSharedManager();
            LMScheduler::purgeSharedScheduler();
        };
        frame();
        EXPECT_EQ(journal, (CallLog{"a.step", "b.step", "c.step"}));
        EXPECT_TRUE(endsWhenReleased(t.node));
        EXPECT_TRUE(endsWhenReleased(t.a));
    }
}

} // namespace
