#include "GLTestFixture.h"
#include "../Recording.h"

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<GLfloat, 16>;
using Log = std::vector<std::string>;

Matrix currentModelview()
{
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Records, at every draw, its name and the model-view matrix it is drawn with.
class MatrixNode : public LMNode {
public:
    static LMRef<MatrixNode> make(Log* log, std::vector<Matrix>* matrices, std::string name)
    {
        return lmInit(new MatrixNode(log, matrices, std::move(name)), [](MatrixNode& node) { return node.init(); });
    }
    void draw() override
    {
        log->push_back(name);
        matrices->push_back(currentModelview());
    }
    using LMNode::isTransformGLDirty;

private:
    MatrixNode(Log* into, std::vector<Matrix>* seen, std::string called)
        : log(into), matrices(seen), name(std::move(called)) {}
    Log* log;
    std::vector<Matrix>* matrices;
    std::string name;
};

class FakeGrid : public LMNodeGrid {
public:
    static LMRef<FakeGrid> make(Log* log) { return LMRef<FakeGrid>::adopt(new FakeGrid(log)); }
    bool active() const override { return active_; }
    // A real grid switches to its own projection here; starting from identity shows that the
    // node then applies its ancestors itself.
    void beforeDraw() override
    {
        log->push_back("grid:beforeDraw");
        glLoadIdentity();
    }
    void afterDraw(LMNode* target) override
    {
        log->push_back("grid:afterDraw");
        afterDrawTarget = target;
    }
    bool active_ = true;
    LMNode* afterDrawTarget = nullptr;

private:
    explicit FakeGrid(Log* into) : log(into) {}
    Log* log;
};

void expectMatrixNear(const Matrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << "element " << i;
}

// Column-major 2D transform with an optional z translation.
Matrix affine(float a, float b, float c, float d, float tx, float ty, float tz = 0)
{
    return {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
}

class NodeVisit : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    LMRef<MatrixNode> make(const std::string& name) { return MatrixNode::make(&log, &matrices, name); }
    Log log;
    std::vector<Matrix> matrices;
};

TEST_F(NodeVisit, DrawsNegativeZChildrenThenItselfThenTheRest)
{
    LMRef<MatrixNode> root = make("root");
    for (auto [name, z] : {std::pair{"a1", 1}, {"m1", -1}, {"z0", 0}, {"m1b", -1}})
        root->addChild(make(name).get(), z);
    LMRef<MatrixNode> hidden = make("hidden");
    hidden->addChild(make("under hidden").get());
    hidden->setVisible(false);
    root->addChild(hidden.get(), -3);

    root->visit();
    EXPECT_EQ(log, (Log{"m1", "m1b", "root", "z0", "a1"}));
    expectMatrixNear(currentModelview(), affine(1, 0, 0, 1, 0, 0));
}

TEST_F(NodeVisit, EachNodeDrawsWithItsAncestorsTransforms)
{
    LMRef<MatrixNode> root = make("root");
    LMRef<MatrixNode> child = make("child");
    LMRef<MatrixNode> grandchild = make("grandchild");
    root->addChild(child.get());
    child->addChild(grandchild.get());
    root->setPosition({10, 20});
    child->setRotation(90);
    child->setVertexZ(2);
    grandchild->setPosition({3, 0});
    grandchild->setScale(2);

    root->visit();
    ASSERT_EQ(matrices.size(), 3u);
    expectMatrixNear(matrices[0], affine(1, 0, 0, 1, 10, 20));
    // Clockwise quarter turn: x goes to -y.
    expectMatrixNear(matrices[1], affine(0, -1, 1, 0, 10, 20, 2));
    expectMatrixNear(matrices[2], affine(0, -2, 2, 0, 10, 17, 2));
    EXPECT_FALSE(grandchild->isTransformGLDirty());

    // A geometry change is picked up by the next visit.
    matrices.clear();
    grandchild->setPosition({0, 0});
    root->visit();
    expectMatrixNear(matrices[2], affine(0, -2, 2, 0, 10, 20, 2));
}

TEST_F(NodeVisit, ActiveGridWrapsTheSubtreeAndReappliesTheAncestors)
{
    LMRef<MatrixNode> root = make("root");
    LMRef<MatrixNode> child = make("child");
    root->addChild(child.get());
    root->setPosition({5, 6});
    child->setPosition({1, 1});
    child->addChild(make("grandchild").get());
    LMRef<FakeGrid> grid = FakeGrid::make(&log);
    child->setGrid(grid.get());
    child->camera()->setEyeX(0, 0, 1); // a camera is not applied while the grid is active

    root->visit();
    EXPECT_EQ(log, (Log{"root", "grid:beforeDraw", "child", "grandchild", "grid:afterDraw"}));
    EXPECT_EQ(grid->afterDrawTarget, child.get());
    expectMatrixNear(matrices[1], affine(1, 0, 0, 1, 6, 7));

    log.clear();
    grid->active_ = false;
    root->visit();
    EXPECT_EQ(log, (Log{"root", "child", "grandchild"}));
}

TEST_F(NodeVisit, CameraLooksAtTheNodeAroundItsAnchor)
{
    LMRef<MatrixNode> node = make("node");
    node->setAnchorPoint({0.5, 0.5});
    node->setContentSize({20, 10});
    node->setIsRelativeAnchorPoint(false);
    node->camera(); // a restored camera is not dirty: no change
    node->visit();
    expectMatrixNear(matrices[0], affine(1, 0, 0, 1, 0, 0));

    // Eye one pixel in front of the centre, looking straight at it: a pure z translation.
    node->camera()->setEyeX(0, 0, 1);
    node->visit();
    expectMatrixNear(matrices[1], affine(1, 0, 0, 1, 0, 0, -1));
}

// Removes itself from its parent while drawing, the last reference to it going with that.
class SelfRemovingNode : public RecordingNode {
public:
    static LMRef<SelfRemovingNode> named(Log* log, std::string name)
    {
        return lmInit(new SelfRemovingNode(log, std::move(name)), [](SelfRemovingNode& node) { return node.init(); });
    }
    void draw() override
    {
        record("draw");
        removeFromParentAndCleanup(true);
    }
    // Copies what it logs with first: no member is read after the inherited visit returns.
    void visit() override
    {
        Log* out = log;
        const std::string returned = name + ":visit returned";
        LMNode::visit();
        out->push_back(returned);
    }

private:
    using RecordingNode::RecordingNode;
};

TEST_F(NodeVisit, NodeRemovingItselfWhileDrawnLivesUntilItsVisitReturns)
{
    LMRef<LMNode> parent = LMNode::node();
    LMRef<SelfRemovingNode> leaving = SelfRemovingNode::named(&log, "leaving");
    leaving->addChild(RecordingNode::named(&log, "child").get());
    parent->addChild(leaving.get());
    leaving = nullptr;

    parent->visit();
    EXPECT_EQ(log, (Log{"leaving:draw", "leaving:cleanup (with parent)", "child:cleanup (with parent)", "child:draw",
                        "leaving:visit returned", "leaving:dealloc", "child:dealloc"}));
    EXPECT_EQ(parent->children() ? parent->children()->count() : 0u, 0u);
}

} // namespace
