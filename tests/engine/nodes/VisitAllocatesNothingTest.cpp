// Counts every operator new of this test program, so that a frame's visit can be checked to
// allocate nothing, also when transforms must be recomputed.

#include "GLTestFixture.h"
#include "nodes/LMNode.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
    root->visit();

    counting = true;
    root->setPosition({3, 4});
    child->setRotation(30);
    child->setSkewX(10);
    root->visit();
    root->visit();
    child->convertToWorldSpace({1, 1});
    counting = false;
    EXPECT_EQ(allocations.load(), 0u);
}

} // namespace
