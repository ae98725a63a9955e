// Checks that a frame's visit allocates nothing, also when transforms must be recomputed.

#include "AllocationCounter.h"
#include "GLTestFixture.h"
#include "nodes/LMNode.h"

namespace {

using VisitAllocations = GLTestFixture;

TEST_F(VisitAllocations, VisitingAndRecomputingTransformsAllocatesNothing)
{
    LMRef<LMNode> root = LMNode::node();
    LMRef<LMNode> child = LMNode::node();
    root->addChild(child.get(), -1);
    root->addChild(LMNode::node().get(), 1);
    child->camera()->setEyeX(0, 0, 1);
    child->setVertexZ(2);
    // The first visit runs before counting starts, so any one-time setup allocation is left out
    // and only the repeated visits are measured.
    root->visit();

    AllocationCounter::start();
    // Each of these setters changes a transform, so the next visit must recompute it inside the
    // counted span.
    root->setPosition({3, 4});
    child->setRotation(30);
    child->setSkewX(10);
    root->visit();
    root->visit();
    child->convertToWorldSpace({1, 1});
    const uint64_t allocations = AllocationCounter::stop();
    EXPECT_EQ(allocations, 0u);
}

} // namespace
