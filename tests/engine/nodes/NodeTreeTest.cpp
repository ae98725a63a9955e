/*
 * Checks LMNode's child list: z-sorted insertion and reordering, tags, assertion texts for misuse,
 * removal, and how onEnter, onExit, cleanup and destruction travel through a subtree, read from
 * the order of RecordingNode log lines. childNames lists a parent's children as "name@z" in list
 * order and returns an empty list when there is no children list. MeddlingNode edits its parent's
 * list from inside onExit to test removeAllChildrenWithCleanup while the list is changing.
 */
#include "../Recording.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

std::vector<std::string> childNames(const LMNode* parent)
{
    std::vector<std::string> names;
    if (!parent->children())
        return names;
    for (LMObject* child : *parent->children())
        names.push_back(static_cast<RecordingNode*>(child)->name + "@" + std::to_string(static_cast<LMNode*>(child)->zOrder()));
    return names;
}

class NodeTree : public ::testing::Test {
protected:
    LMRef<RecordingNode> make(const std::string& name) { return RecordingNode::named(&log, name); }
    Log log;
};

TEST_F(NodeTree, ChildrenAreSortedByZAndStableAmongEquals)
{
    LMRef<RecordingNode> parent = make("p");
    // Insertion order is a to f. Equal z keeps that order, so b comes before d at −1 and c before
    // f at 0.
    for (auto [name, z] : {std::pair{"a", 1}, {"b", -1}, {"c", 0}, {"d", -1}, {"e", 1}, {"f", 0}})
        parent->addChild(make(name).get(), z);
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"b@-1", "d@-1", "c@0", "f@0", "a@1", "e@1"}));

    // Reordering puts the child behind those already at its new z.
    auto* b = static_cast<LMNode*>(parent->children()->objectAtIndex(0));
    // b moves from −1 to 0 and goes after c and f, which were already at 0.
    parent->reorderChild(b, 0);
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"d@-1", "c@0", "f@0", "b@0", "a@1", "e@1"}));
    parent->reorderChild(b, -5);
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"b@-5", "d@-1", "c@0", "f@0", "a@1", "e@1"}));
}

TEST_F(NodeTree, AddChildKeepsTheChildsOwnZAndTagUnlessGiven)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<RecordingNode> child = make("child");
    child->setTag(4);
    // z is set before adding. addChild without a z keeps the child's 3, and without a tag keeps
    // its 4.
    child->_setZOrder(3);
    parent->addChild(child.get());
    EXPECT_EQ(child->zOrder(), 3);
    EXPECT_EQ(child->tag(), 4);
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(parent->getChildByTag(4), child.get());
    EXPECT_EQ(parent->getChildByTag(5), nullptr);
    EXPECT_TRUE(heldElsewhere(child));

    LMRef<LMNode> other = LMNode::node();
    // An explicit z and tag replace the child's own values.
    parent->addChild(other.get(), -2, 9);
    EXPECT_EQ(other->zOrder(), -2);
    EXPECT_EQ(other->tag(), 9);
}

TEST_F(NodeTree, MisuseFailsWithTheFixedTexts)
{
    CaptureLog quiet;
    LMRef<LMNode> parent = LMNode::node();
    LMRef<LMNode> child = LMNode::node();
    parent->addChild(child.get());
    EXPECT_LM_ASSERT(parent->addChild(nullptr), "Argument must be non-nil");
    // The child already has a parent, so adding it to a fresh node asserts.
    EXPECT_LM_ASSERT(LMNode::node()->addChild(child.get(), 0, 1), "child already added. It can't be added again");
    EXPECT_LM_ASSERT(parent->getChildByTag(kLMNodeTagInvalid), "Invalid tag");
    EXPECT_LM_ASSERT(parent->removeChildByTag(kLMNodeTagInvalid, true), "Invalid tag");
    EXPECT_LM_ASSERT(parent->reorderChild(nullptr, 1), "Child must be non-nil");
}

TEST_F(NodeTree, ReorderingANodeThatIsNotAChildLeavesBothTreesIntact)
{
    CaptureLog quiet;
    LMRef<LMNode> parent = LMNode::node();
    LMRef<LMNode> stranger = LMNode::node();
    LMRef<LMNode> strangersParent = LMNode::node();
    strangersParent->addChild(stranger.get());
    parent->addChild(LMNode::node().get());

    // The check must reject a node that has a parent, and also a parent with no children list,
    // without touching either tree, as the counts below confirm.
    EXPECT_LM_ASSERT(parent->reorderChild(stranger.get(), 1), "reorderChild: the node is not a child of this node");
    EXPECT_LM_ASSERT(LMNode::node()->reorderChild(stranger.get(), 1), "reorderChild: the node is not a child of this node");
    EXPECT_EQ(parent->children()->count(), 1u);
    EXPECT_EQ(stranger->parent(), strangersParent.get());
    EXPECT_TRUE(strangersParent->children()->containsObject(stranger.get()));
}

TEST_F(NodeTree, RemovingIgnoresNodesThatAreNotChildren)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<RecordingNode> child = make("child");
    LMRef<LMNode> stranger = LMNode::node();
    parent->removeChild(child.get(), true); // no children list yet
    parent->addChild(child.get(), 0, 3);
    // A null child, a node that is not a child, and an unknown tag are each ignored: the count
    // stays at 1.
    parent->removeChild(nullptr, true);
    parent->removeChild(stranger.get(), true);
    parent->removeChildByTag(8, true);
    EXPECT_EQ(parent->children()->count(), 1u);

    parent->removeChildByTag(3, true);
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(endsWhenReleased(child));
}

TEST_F(NodeTree, AddingToARunningParentEntersAtOnceAndRemovalLeavesInOrder)
{
    LMRef<RecordingNode> parent = make("p");
    parent->onEnter();
    log.clear();

    LMRef<RecordingNode> child = make("c");
    child->addChild(make("g").get());
    // A running parent makes the new subtree enter at once. Every onEnter comes first, deepest
    // first, then every onEnterTransitionDidFinish in the same order.
    parent->addChild(child.get());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(log, (Log{"g:onEnter", "c:onEnter", "g:onEnterTransitionDidFinish", "c:onEnterTransitionDidFinish"}));

    log.clear();
    child = nullptr; // the parent's list holds the last reference
    parent->removeChild(static_cast<LMNode*>(parent->children()->objectAtIndex(0)), true);
    // onExit before cleanup; the parent pointer is cleared before the list lets the child go.
    EXPECT_EQ(log, (Log{"c:onExit", "g:onExit", "c:cleanup (with parent)", "g:cleanup (with parent)", "c:dealloc", "g:dealloc"}));
}

TEST_F(NodeTree, RemovingWithoutCleanupKeepsTheChildReusable)
{
    LMRef<RecordingNode> parent = make("p");
    LMRef<RecordingNode> child = make("c");
    parent->onEnter();
    parent->addChild(child.get());
    log.clear();
    child->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Log{"c:onExit"}));
    EXPECT_FALSE(child->isRunning());
    LMRef<RecordingNode> other = make("o");
    other->addChild(child.get());
    EXPECT_EQ(child->parent(), other.get());
}

TEST_F(NodeTree, LifeCycleReachesTheWholeSubtree)
{
    LMRef<RecordingNode> root = make("r");
    LMRef<RecordingNode> a = make("a");
    root->addChild(a.get());
    a->addChild(make("a1").get());
    root->addChild(make("b").get());

    root->onEnter();
    // Entering is post-order: children in list order, then the parent. The exit below is
    // pre-order, parent first.
    EXPECT_EQ(log, (Log{"a1:onEnter", "a:onEnter", "b:onEnter", "r:onEnter"}));
    EXPECT_TRUE(a->isRunning());
    log.clear();
    root->onEnterTransitionDidFinish();
    EXPECT_EQ(log, (Log{"a1:onEnterTransitionDidFinish", "a:onEnterTransitionDidFinish", "b:onEnterTransitionDidFinish",
                        "r:onEnterTransitionDidFinish"}));
    log.clear();
    root->onExit();
    EXPECT_EQ(log, (Log{"r:onExit", "a:onExit", "a1:onExit", "b:onExit"}));
    EXPECT_FALSE(a->isRunning());
    log.clear();
    root->cleanup();
    // The root has no parent, so only its line lacks "(with parent)".
    EXPECT_EQ(log, (Log{"r:cleanup", "a:cleanup (with parent)", "a1:cleanup (with parent)", "b:cleanup (with parent)"}));
}

// A child whose onExit removes a sibling and adds a newcomer to the same parent.
class MeddlingNode : public RecordingNode {
public:
    static LMRef<MeddlingNode> named(Log* log, std::string name)
    {
        return lmInit(new MeddlingNode(log, std::move(name)), [](MeddlingNode& node) { return node.init(); });
    }
    void onExit() override
    {
        // The base runs first, so the onExit line appears before any change this node makes to the
        // list.
        RecordingNode::onExit();
        if (victim)
            parent()->removeChild(victim, true);
        if (newcomer)
            parent()->addChild(newcomer.get());
        // Clearing both means a second onExit changes nothing.
        victim = nullptr;
        newcomer = nullptr;
    }
    // Not owning: the parent's list keeps the victim alive until it is removed.
    LMNode* victim = nullptr;
    LMRef<LMNode> newcomer;

protected:
    using RecordingNode::RecordingNode;
};

TEST_F(NodeTree, RemoveAllChildrenSurvivesCallBacksThatChangeTheList)
{
    LMRef<RecordingNode> parent = make("p");
    LMRef<MeddlingNode> first = MeddlingNode::named(&log, "first");
    parent->addChild(first.get());
    parent->addChild(make("second").get());
    parent->addChild(make("third").get());
    // The victim is "second", at index 1 after insertion.
    first->victim = static_cast<LMNode*>(parent->children()->objectAtIndex(1));
    first->newcomer = make("newcomer");
    parent->onEnter();
    // Dropping this reference leaves the parent's list as the last owner, so the deallocs show up
    // in the log.
    first = nullptr;
    log.clear();

    parent->removeAllChildrenWithCleanup(true);
    // The sibling removed by a call-back leaves once, not twice.
    EXPECT_EQ(log, (Log{"first:onExit", "second:onExit", "second:cleanup (with parent)", "newcomer:onEnter",
                        "newcomer:onEnterTransitionDidFinish", "first:cleanup (with parent)", "third:onExit",
                        "third:cleanup (with parent)", "first:dealloc", "second:dealloc", "third:dealloc"}));
    // The newcomer arrived after the removal began: it stays, running, with its parent.
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"newcomer@0"}));
    auto* newcomer = static_cast<LMNode*>(parent->children()->objectAtIndex(0));
    EXPECT_EQ(newcomer->parent(), parent.get());
    EXPECT_TRUE(newcomer->isRunning());
}

TEST_F(NodeTree, DeallocClearsTheChildrensParent)
{
    LMRef<RecordingNode> child = make("child");
    {
        LMRef<LMNode> parent = LMNode::node();
        parent->addChild(child.get());
    }
    // Destroying the parent clears the child's parent pointer, so no dangling pointer is left
    // behind.
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(endsWhenReleased(child));
}

} // namespace
