#include "sprites/LMSpriteBatchNode.h"

#include "sprites/LMSprite.h"
#include "textures/LMTextureAtlas.h"

#include "GLTestFixture.h"
#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <vector>

namespace {

constexpr PixelRGBA kRed{255, 0, 0, 255};
constexpr PixelRGBA kBlue{0, 0, 255, 255};

class SpriteBatchNodeTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        texture_ = premultipliedTexture(16, 16, kRed, kBlue);
        batch_ = LMSpriteBatchNode::batchNodeWithTexture(texture_.get());
    }

    // An 8 x 8 pixel sprite of the batch node's texture, not yet added.
    LMRef<LMSprite> makeSprite() { return LMSprite::spriteWithTexture(texture_.get(), RectMake(0, 0, 8, 8)); }

    LMSprite* add(LMNode* parent, int64_t z)
    {
        sprites_.push_back(makeSprite());
        parent->addChild(sprites_.back().get(), z, 0);
        return sprites_.back().get();
    }

    // Every descendant sits at its own atlas index.
    void expectConsistent() const
    {
        LMArray* descendants = batch_->descendants();
        for (uint64_t i = 0; i < descendants->count(); ++i)
            EXPECT_EQ(static_cast<LMSprite*>(descendants->objectAtIndex(i))->atlasIndex(), i);
        EXPECT_EQ(batch_->textureAtlas()->totalQuads(), descendants->count());
    }

    void prepareDrawing() const
    {
        setPixelProjection();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        setEngineDrawState();
    }

    LMRef<LMTexture2D> texture_;
    LMRef<LMSpriteBatchNode> batch_;
    std::vector<LMRef<LMSprite>> sprites_;
};

TEST_F(SpriteBatchNodeTest, AtlasIndicesFollowDrawingOrder)
{
    LMSprite* a = add(batch_.get(), 0);
    LMSprite* b = add(batch_.get(), 0);
    LMSprite* c = add(batch_.get(), 0);
    EXPECT_EQ(a->atlasIndex(), 0u);
    EXPECT_EQ(b->atlasIndex(), 1u);
    EXPECT_EQ(c->atlasIndex(), 2u);
    EXPECT_TRUE(a->usesBatchNode());
    EXPECT_EQ(a->batchNode(), batch_.get());

    LMSprite* behind = add(batch_.get(), -1);
    EXPECT_EQ(behind->atlasIndex(), 0u);
    EXPECT_EQ(a->atlasIndex(), 1u);
    EXPECT_EQ(c->atlasIndex(), 3u);
    expectConsistent();

    // Children of a descendant: negative z before the parent, others after it.
    LMSprite* p = c;
    LMSprite* under = add(p, -1);
    EXPECT_EQ(under->atlasIndex(), 3u);
    EXPECT_EQ(p->atlasIndex(), 4u);
    LMSprite* over = add(p, 1);
    EXPECT_EQ(over->atlasIndex(), 5u);
    expectConsistent();

    // Renumbering from scratch agrees with the incremental bookkeeping.
    EXPECT_EQ(batch_->rebuildIndexInOrder(batch_.get(), 0), 6u);
    expectConsistent();
    EXPECT_EQ(batch_->lowestAtlasIndexInChild(p), under->atlasIndex());
    EXPECT_EQ(batch_->highestAtlasIndexInChild(p), over->atlasIndex());
}

TEST_F(SpriteBatchNodeTest, RemovingADescendantTakesItsChildrenOutToo)
{
    LMSprite* first = add(batch_.get(), 0);
    LMSprite* p = add(batch_.get(), 0);
    LMSprite* kidA = add(p, -1);
    LMSprite* kidB = add(p, 1);
    LMSprite* last = add(batch_.get(), 0);
    ASSERT_EQ(last->atlasIndex(), 4u);

    batch_->removeChild(p, true);
    EXPECT_EQ(batch_->textureAtlas()->totalQuads(), 2u);
    EXPECT_EQ(first->atlasIndex(), 0u);
    EXPECT_EQ(last->atlasIndex(), 1u);
    for (LMSprite* out : {p, kidA, kidB}) {
        EXPECT_FALSE(out->usesBatchNode());
        EXPECT_EQ(out->atlasIndex(), kLMSpriteIndexNotInitialized);
    }
    expectConsistent();

    // A sprite removes its own child from the atlas as well.
    LMSprite* nested = add(last, 0);
    ASSERT_EQ(nested->atlasIndex(), 2u);
    last->removeChild(nested, true);
    EXPECT_FALSE(nested->usesBatchNode());
    expectConsistent();
    last->addChild(nested, 0, 0);

    batch_->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch_->descendants()->count(), 0u);
    EXPECT_EQ(batch_->textureAtlas()->totalQuads(), 0u);
    EXPECT_FALSE(first->usesBatchNode());
    EXPECT_FALSE(nested->usesBatchNode()); // grandchildren too, not only the direct children
}

TEST_F(SpriteBatchNodeTest, SpritesOutliveTheirBatchNodeInSelfRender)
{
    LMSprite* s = add(batch_.get(), 0);
    LMSprite* kid = add(s, 0);
    batch_ = nullptr;
    for (LMSprite* sprite : {s, kid}) {
        EXPECT_FALSE(sprite->usesBatchNode());
        EXPECT_EQ(sprite->batchNode(), nullptr);
        EXPECT_EQ(sprite->textureAtlas(), nullptr);
    }
    EXPECT_EQ(s->texture(), texture_.get());
}

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThirdPlusOne)
{
    for (int i = 0; i < 29; ++i)
        add(batch_.get(), 0);
    EXPECT_EQ(batch_->textureAtlas()->capacity(), 29u);
    add(batch_.get(), 0);
    EXPECT_EQ(batch_->textureAtlas()->capacity(), 40u);
    expectConsistent();
}

TEST_F(SpriteBatchNodeTest, ReorderMovesQuadsOnlyWhenZChanges)
{
    LMSprite* a = add(batch_.get(), 0);
    LMSprite* b = add(batch_.get(), 0);
    batch_->reorderChild(a, 0);
    EXPECT_EQ(a->atlasIndex(), 0u);
    batch_->reorderChild(a, 1);
    EXPECT_EQ(a->atlasIndex(), 1u);
    EXPECT_EQ(b->atlasIndex(), 0u);
    EXPECT_EQ(a->parent(), batch_.get());
    expectConsistent();

    LMSprite* kid = add(b, 1);
    LMSprite* kid2 = add(b, 2);
    b->reorderChild(kid, 3);
    EXPECT_LT(kid2->atlasIndex(), kid->atlasIndex());
    expectConsistent();
}

TEST_F(SpriteBatchNodeTest, UpdateTransformWritesQuadsInBatchSpace)
{
    LMSprite* s = add(batch_.get(), 0);
    s->setPosition(PointMake(10, 20)); // anchor (0.5, 0.5) of 8 x 8
    LMSprite* kid = add(s, 0);
    kid->setPosition(PointMake(0, 0));
    s->updateTransform();
    kid->updateTransform();
    const lmV3F_C4B_T2F_Quad* quads = batch_->textureAtlas()->quads();
    EXPECT_EQ(quads[0].bl.vertices, (lmVertex3F{6, 16, 0}));
    EXPECT_EQ(quads[0].tr.vertices, (lmVertex3F{14, 24, 0}));
    // The child's origin is the parent's bottom-left corner; its anchor centres it there.
    EXPECT_EQ(quads[1].bl.vertices, (lmVertex3F{2, 12, 0}));
    EXPECT_FALSE(s->dirty());

    // Rotating the parent by 90 degrees clockwise turns the child's offset around the parent's centre.
    s->setRotation(90);
    EXPECT_TRUE(kid->dirty());
    s->updateTransform();
    kid->updateTransform();
    EXPECT_NEAR(quads[0].bl.vertices.x, 6, 1e-4);
    EXPECT_NEAR(quads[0].bl.vertices.y, 24, 1e-4);

    // A parent that does not pass its rotation on leaves the child upright.
    s->setHonorParentTransform(LM_HONOR_PARENT_TRANSFORM_TRANSLATE);
    kid->setDirty(true);
    kid->updateTransform();
    EXPECT_NEAR(quads[1].bl.vertices.x, 2, 1e-4);
    EXPECT_NEAR(quads[1].tr.vertices.y, 20, 1e-4);

    // Hidden, or below a hidden sprite: all positions 0.
    s->setVisible(false);
    s->updateTransform();
    kid->updateTransform();
    for (const lmV3F_C4B_T2F_Quad* q : {&quads[0], &quads[1]}) {
        EXPECT_EQ(q->bl.vertices, (lmVertex3F{0, 0, 0}));
        EXPECT_EQ(q->tr.vertices, (lmVertex3F{0, 0, 0}));
    }
}

TEST_F(SpriteBatchNodeTest, ChildrenAreMarkedDirtyOncePerFrame)
{
    LMSprite* s = add(batch_.get(), 0);
    LMSprite* kid = add(s, 0);
    s->setPosition(PointMake(1, 1));
    ASSERT_TRUE(kid->dirty());
    kid->setDirty(false);
    s->setPosition(PointMake(2, 2)); // recursive mark already done this frame
    EXPECT_FALSE(kid->dirty());
    s->updateTransform();
    s->setPosition(PointMake(3, 3)); // a new frame: marked again
    EXPECT_TRUE(kid->dirty());
}

TEST_F(SpriteBatchNodeTest, ColourChangesReachTheAtlasQuad)
{
    LMSprite* s = add(batch_.get(), 0);
    add(batch_.get(), 0);
    s->setOpacity(128);
    EXPECT_EQ(batch_->textureAtlas()->quads()[0].tl.colors, (lmColor4B{128, 128, 128, 128}));
}

TEST_F(SpriteBatchNodeTest, DrawsAllDescendantsAndRestoresTheBlend)
{
    LMSprite* left = add(batch_.get(), 0);
    left->setPosition(PointMake(4, 4));
    LMSprite* right = add(batch_.get(), 0);
    right->setTextureRectInPixels(RectMake(8, 0, 8, 8), false, SizeMake(8, 8));
    right->setPosition(PointMake(20, 4));
    prepareDrawing();
    batch_->visit();
    EXPECT_EQ(pixelAt(4, 4), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(20, 4), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(12, 4), (RGBA{0, 0, 0, 0}));

    // Straight-alpha texture: its own blend for the draw, the standing one afterwards.
    LMRef<LMSpriteBatchNode> straight = LMSpriteBatchNode::batchNodeWithTexture(straightTexture(8, 8, kRed).get());
    EXPECT_EQ(straight->blendFunc(), (lmBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    LMRef<LMSprite> s = LMSprite::spriteWithTexture(straight->texture());
    straight->addChild(s.get(), 0, 0);
    prepareDrawing();
    straight->visit();
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(pixelAt(2, 2), (RGBA{255, 0, 0, 255}));
}

TEST_F(SpriteBatchNodeTest, EmptyBatchDrawsNothingAndLeavesTheBlendAlone)
{
    LMRef<LMSpriteBatchNode> straight = LMSpriteBatchNode::batchNodeWithTexture(straightTexture(8, 8, kRed).get());
    prepareDrawing();
    glBlendFunc(GL_ONE, GL_ZERO);
    straight->visit();
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ZERO);
}

TEST_F(SpriteBatchNodeTest, MisuseFailsWithItsText)
{
    LMRef<LMNode> node = LMNode::node();
    LMRef<LMSprite> other = LMSprite::spriteWithTexture(premultipliedTexture(8, 8, kBlue, kBlue).get());
    LMRef<LMSprite> outsider = makeSprite();
    EXPECT_LM_ASSERT(batch_->addChild(nullptr, 0, 0), "Argument must be non-nil");
    EXPECT_LM_ASSERT(batch_->addChild(node.get(), 0, 0), "LMSpriteBatchNode only supports LMSprites as children");
    EXPECT_LM_ASSERT(batch_->addChild(other.get(), 0, 0), "LMSprite is not using the same texture id");
    EXPECT_LM_ASSERT(batch_->removeChild(outsider.get(), true),
                     "LMSpriteBatchNode doesn't contain the sprite. Can't remove it");
    EXPECT_LM_ASSERT(batch_->reorderChild(nullptr, 1), "Child must be non-nil");
    EXPECT_LM_ASSERT(batch_->reorderChild(outsider.get(), 1), "Child doesn't belong to Sprite");
    batch_->removeChild(nullptr, true); // nothing
    EXPECT_EQ(batch_->textureAtlas()->totalQuads(), 0u);

    // A sprite that already holds a plain node cannot bring it into the atlas.
    LMRef<LMSprite> withNode = makeSprite();
    withNode->addChild(node.get(), 0, 0);
    EXPECT_LM_ASSERT(batch_->addChild(withNode.get(), 0, 0),
                     "LMSprite only supports LMSprites as children when using LMSpriteBatchNode");
}

} // namespace
