/*
 * Tests instant actions: selector call-backs (plain, with node, node and data, or object), block
 * call-backs, show, hide, toggle, place and flips. It checks when each runs (inside runAction when
 * alone, on the first frame inside a sequence), what their reverses do, that copies repeat the
 * same call, what the actions keep alive, and the description text. Listener journals each
 * call-back into the fixture's journal, and FlipNode records flips to satisfy LMFlipProtocol.
 */
#include "ActionTestSupport.h"
#include "Lifetime.h"
#include "TestSupport.h"

#include "actions/LMActionInstant.h"
#include "actions/LMCallFuncActions.h"
#include "actions/LMMoveActions.h"
#include "actions/LMSequence.h"

#include <gmock/gmock.h>

namespace {

using InstantActionTest = ActionTest;

// Receives the call-backs and journals them.
class Listener : public LMObject, public Mortal {
public:
    static LMRef<Listener> make(CallLog& journal, std::string name = "")
    {
        return LMRef<Listener>::adopt(new Listener(journal, std::move(name)));
    }

    void first() { journal_.push_back("first"); }
    void second() { journal_.push_back("second"); }
    // Journals the node's position at the time of the call, which shows when in a sequence the
    // call-back ran.
    void withNode(LMNode* node)
    {
        journal_.push_back(lmFormat("node at %g,%g", node->position().x, node->position().y));
    }
    void withNodeAndData(LMNode* node, void* data)
    {
        // data is dereferenced as an int whenever this runs, so any call must pass a pointer to an
        // int; a missing node is journaled rather than dereferenced.
        journal_.push_back(lmFormat("node %s, data %d", node ? "given" : "missing", *static_cast<int*>(data)));
    }
    // The object is cast to Listener without a check, so only Listener objects may be passed.
    void withObject(LMObject* object) { journal_.push_back("object " + static_cast<Listener*>(object)->name_); }

private:
    Listener(CallLog& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    CallLog& journal_;
    std::string name_;
};

class FlipNode : public LMNode, public LMFlipProtocol {
public:
    // Built through lmInit so init runs as for other nodes before the LMRef is handed out.
    static LMRef<FlipNode> make() { return lmInit(new FlipNode, [](FlipNode& n) { return n.init(); }); }
    // The flip setters only record the flag, so tests read flipX and flipY directly.
    void setFlipX(bool flip) override { flipX = flip; }
    void setFlipY(bool flip) override { flipY = flip; }
    bool flipX = false, flipY = false;

private:
    FlipNode() = default;
};

TEST_F(InstantActionTest, ACallbackRunAloneCallsBackInsideRunActionAndIsGoneAfterTheNextFrame)
{
    LMRef<Listener> listener = Listener::make(journal);
    node->runAction(LMCallFunc::actionWithTarget(listener.get(), LM_SELECTOR(Listener, first)).get());
    // Run alone, the call-back has already fired by the time runAction returns.
    EXPECT_EQ(journal, CallLog{"first"});
    // It still counts as running until a frame passes, and that frame does not call it again.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(0.25f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(journal, CallLog{"first"});
}

TEST_F(InstantActionTest, CallbacksInASequenceRunInTheFirstFrameInOrder)
{
    LMRef<Listener> listener = Listener::make(journal);
    node->runAction(LMSequence::actions({LMCallFunc::actionWithTarget(listener.get(), LM_SELECTOR(Listener, first)),
                                         LMCallFunc::actionWithTarget(listener.get(), LM_SELECTOR(Listener, second))})
                        .get());
    // Inside a sequence nothing fires in runAction; both call-backs run on the first frame, in
    // order.
    EXPECT_TRUE(journal.empty());
    frame(0.25f);
    EXPECT_EQ(journal, (CallLog{"first", "second"}));
}

TEST_F(InstantActionTest, ACallbackAfterAMoveRunsInTheFrameTheNodeArrives)
{
    LMRef<Listener> listener = Listener::make(journal);
    node->runAction(LMSequence::actions({LMMoveTo::actionWithDuration(0.25f, {8, 0}),
                                         LMCallFuncN::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withNode))})
                        .get());
    // The first frame's step is dropped, so four frames of 1/16 leave 3/16 seconds elapsed and the
    // 0.25-second move unfinished.
    frames(4, 1.0f / 16);
    EXPECT_TRUE(journal.empty());
    // The fifth frame reaches 4/16 = 0.25, so the move arrives and the call-back fires in the same
    // frame with the final position.
    frame(1.0f / 16);
    EXPECT_EQ(journal, CallLog{"node at 8,0"});
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(InstantActionTest, VisibilityPlacingAndFlipsActWhenStarted)
{
    LMRef<FlipNode> sprite = FlipNode::make();
    sprite->runAction(LMHide::action().get());
    EXPECT_FALSE(sprite->visible());
    sprite->runAction(LMShow::action().get());
    EXPECT_TRUE(sprite->visible());
    sprite->runAction(LMToggleVisibility::action().get());
    EXPECT_FALSE(sprite->visible());
    // Two toggles in a sequence run on the next frame and cancel out, leaving the sprite hidden.
    sprite->runAction(LMSequence::actions({LMToggleVisibility::action(), LMToggleVisibility::action()}).get());
    frame(0.25f);
    EXPECT_FALSE(sprite->visible());

    sprite->runAction(LMPlace::actionWithPosition({3, 4}).get());
    EXPECT_EQ(sprite->position(), PointMake(3, 4));
    sprite->runAction(LMFlipX::actionWithFlipX(true).get());
    sprite->runAction(LMFlipY::actionWithFlipY(true).get());
    EXPECT_TRUE(sprite->flipX);
    EXPECT_TRUE(sprite->flipY);
    // The fixture's node does not implement LMFlipProtocol, so starting a flip on it asserts with
    // this message.
    EXPECT_LM_ASSERT(node->runAction(LMFlipX::actionWithFlipX(true).get()),
                     "Action: the target does not implement LMFlipProtocol");
}

TEST_F(InstantActionTest, ReversesUndoVisibilityAndFlipsAndRepeatTheRest)
{
    LMRef<FlipNode> sprite = FlipNode::make();
    auto runReverseOf = [&](LMFiniteTimeAction* action) {
        // Every reverse checked here is instant too, with duration 0.
        LMRef<LMFiniteTimeAction> reverse = action->reverse();
        EXPECT_EQ(reverse->duration(), 0);
        sprite->runAction(reverse.get());
        return reverse;
    };
    runReverseOf(LMShow::action().get());
    EXPECT_FALSE(sprite->visible());
    runReverseOf(LMHide::action().get());
    EXPECT_TRUE(sprite->visible());
    sprite->setFlipX(true);
    sprite->setFlipY(true);
    // The reverses of flips set to true set false.
    runReverseOf(LMFlipX::actionWithFlipX(true).get());
    runReverseOf(LMFlipY::actionWithFlipY(true).get());
    EXPECT_FALSE(sprite->flipX);
    EXPECT_FALSE(sprite->flipY);
    // The reverse of a place puts the sprite at the same point again.
    runReverseOf(LMPlace::actionWithPosition({5, 6}).get());
    EXPECT_EQ(sprite->position(), PointMake(5, 6));

    // The reverse of a call-back is a copy of the same class: it calls back again.
    LMRef<Listener> listener = Listener::make(journal);
    LMRef<LMCallFuncN> callback = LMCallFuncN::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withNode));
    LMRef<LMFiniteTimeAction> again = runReverseOf(callback.get());
    EXPECT_EQ(classOf(again.get()), typeid(LMCallFuncN));
    // The reversed call-back fires with the sprite still at (5, 6), where the reversed place left
    // it.
    EXPECT_EQ(journal, CallLog{"node at 5,6"});
}

TEST_F(InstantActionTest, CallbacksPassTheirNodeDataOrObject)
{
    LMRef<Listener> listener = Listener::make(journal);
    int data = 42;
    LMRef<Listener> object = Listener::make(journal, "o");
    LMRef<LMCallFuncND> withData =
        LMCallFuncND::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withNodeAndData), &data);
    LMRef<LMCallFuncO> withObject =
        LMCallFuncO::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withObject), object.get());
    node->runAction(withData.get());
    node->runAction(withObject.get());
    // Copies call the same target with the same arguments.
    node->runAction(withData->copy().get());
    node->runAction(withObject->copy().get());

    bool blockRan = false;
    LMNode* blockNode = nullptr;
    // Copying a block call-back keeps the block, so the copy still runs it.
    node->runAction(LMCallBlock::actionWithBlock([&] { blockRan = true; })->copy().get());
    node->runAction(LMCallBlockN::actionWithBlock([&](LMNode* n) { blockNode = n; }).get());

    // Each action runs inside its runAction call because it is run alone, so the journal is
    // complete without a frame.
    EXPECT_EQ(journal, (CallLog{"node given, data 42", "object o", "node given, data 42", "object o"}));
    EXPECT_TRUE(blockRan);
    EXPECT_EQ(blockNode, node.get());
}

TEST_F(InstantActionTest, AnObjectCallbackAndItsCopyKeepTheirObject)
{
    LMRef<Listener> listener = Listener::make(journal);
    LMRef<Listener> object = Listener::make(journal, "o");
    LMRef<LMCallFuncO> action =
        LMCallFuncO::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withObject), object.get());
    // The action keeps its object argument, so the test's reference is not the only one.
    EXPECT_TRUE(heldElsewhere(object));
    LMRef<LMAction> copy = action->copy();
    action = nullptr;
    EXPECT_TRUE(heldElsewhere(object)) << "the copy keeps it too";
    copy = nullptr;
    // Once both actions are released, the object's life is expected to end with the test's own
    // reference.
    EXPECT_TRUE(endsWhenReleased(object));
}

TEST_F(InstantActionTest, ACallbackKeepsItsTargetAliveAndDoesNothingWithoutOne)
{
    LMRef<Listener> listener = Listener::make(journal);
    LMRef<LMCallFunc> callback = LMCallFunc::actionWithTarget(listener.get(), LM_SELECTOR(Listener, first));
    EXPECT_TRUE(heldElsewhere(listener));
    // The test drops its own reference; the call-back must keep the listener alive and still call
    // it.
    listener = nullptr;
    ASSERT_NE(callback->targetCallback(), nullptr);
    node->runAction(callback.get());
    EXPECT_EQ(journal, CallLog{"first"});

    // Every kind of selector call-back with a null target; each must run without calling anything.
    const std::vector<LMRef<LMCallFunc>> silent = {
        LMCallFunc::actionWithTarget(nullptr, LM_SELECTOR(Listener, first)),
        LMCallFuncN::actionWithTarget(nullptr, LM_SELECTOR(Listener, withNode)),
        LMCallFuncND::actionWithTarget(nullptr, LM_SELECTOR(Listener, withNodeAndData), nullptr),
        LMCallFuncO::actionWithTarget(nullptr, LM_SELECTOR(Listener, withObject), nullptr)};
    for (const LMRef<LMCallFunc>& action : silent)
        node->runAction(action.get());
    EXPECT_EQ(journal, CallLog{"first"});
}

TEST_F(InstantActionTest, ACallbackDescribesItsTargetAndSelector)
{
    LMRef<Listener> listener = Listener::make(journal);
    LMRef<LMCallFunc> callback = LMCallFuncN::actionWithTarget(listener.get(), LM_SELECTOR(Listener, withNode));
    callback->setTag(3);
    // The description lists the class, an address of at least eight hex digits, the tag, the
    // target's class and the selector's name.
    EXPECT_THAT(callback->description(),
                ::testing::MatchesRegex("<LMCallFuncN = [0-9A-F]{8,} \\| Tag = 3 \\| target = .*Listener \\| "
                                        "selector = withNode>"));
}

} // namespace
