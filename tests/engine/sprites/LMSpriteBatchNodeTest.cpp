#include "sprites/LMSpriteBatchNode.h"

#include "sprites/LMSprite.h"
#include "textures/LMTextureAtlas.h"

#include "GLTestFixture.h"
#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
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

    // Sprites in the order they would draw one by one: children with negative z, the node,
    // then its other children.
    static void drawWalk(LMNode* node, bool isBatch, std::vector<LMSprite*>& order)
    {
        LMArray* kids = node->children();
        const uint64_t count = kids ? kids->count() : 0;
        uint64_t i = 0;
        for (; i < count && static_cast<LMNode*>(kids->objectAtIndex(i))->zOrder() < 0; ++i)
            drawWalk(static_cast<LMNode*>(kids->objectAtIndex(i)), false, order);
        if (!isBatch)
            order.push_back(static_cast<LMSprite*>(node));
        for (; i < count; ++i)
            drawWalk(static_cast<LMNode*>(kids->objectAtIndex(i)), false, order);
    }

    // Empty when descendant k is the k-th sprite drawn, has atlas index k and its quad sits in
    // slot k; otherwise the first difference.
    std::string atlasMismatch() const
    {
        std::vector<LMSprite*> order;
        drawWalk(batch_.get(), true, order);
        LMArray* descendants = batch_->descendants();
        std::ostringstream out;
        if (descendants->count() != order.size() || batch_->textureAtlas()->totalQuads() != order.size()) {
            out << order.size() << " sprites drawn, " << descendants->count() << " descendants, "
                << batch_->textureAtlas()->totalQuads() << " quads";
            return out.str();
        }
        for (uint64_t k = 0; k < order.size(); ++k) {
            const lmV3F_C4B_T2F_Quad quad = order[k]->quad();
            if (descendants->objectAtIndex(k) != order[k])
                out << "descendant " << k << " is not the sprite drawn " << k << "th";
            else if (order[k]->atlasIndex() != k)
                out << "sprite drawn " << k << "th has atlas index " << order[k]->atlasIndex();
            else if (std::memcmp(&batch_->textureAtlas()->quads()[k], &quad, sizeof quad) != 0)
                out << "quad " << k << " is not the quad of the sprite drawn " << k << "th";
            if (!out.str().empty())
                return out.str();
        }
        return "";
    }

    void expectConsistent() const { EXPECT_EQ(atlasMismatch(), ""); }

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

// A sprite whose children all draw before it still draws before its later siblings, at any depth.
TEST_F(SpriteBatchNodeTest, SiblingsAfterASpriteWithOnlyNegativeChildrenDrawOverIt)
{
    LMSprite* p = add(batch_.get(), 0);
    LMSprite* c = add(p, -1);
    LMSprite* s = add(batch_.get(), 0);
    EXPECT_EQ(c->atlasIndex(), 0u);
    EXPECT_EQ(p->atlasIndex(), 1u);
    EXPECT_EQ(s->atlasIndex(), 2u);
    expectConsistent();

    // One level deeper: q's only child draws before q, and q is p's last child.
    LMSprite* q = add(s, 1);
    add(q, -1);
    LMSprite* after = add(batch_.get(), 0);
    EXPECT_EQ(after->atlasIndex(), 5u);
    EXPECT_EQ(batch_->highestAtlasIndexInChild(s), q->atlasIndex());
    EXPECT_EQ(batch_->lowestAtlasIndexInChild(s), s->atlasIndex());
    expectConsistent();

    // A new first child below the others goes in front of the negative children already there.
    LMSprite* lowest = add(p, -2);
    EXPECT_EQ(lowest->atlasIndex(), 0u);
    EXPECT_EQ(batch_->lowestAtlasIndexInChild(p), 0u);
    expectConsistent();
}

TEST_F(SpriteBatchNodeTest, RandomEditsKeepTheAtlasInDrawingOrder)
{
    std::mt19937 random(26);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto anyZ = [&] { return static_cast<int64_t>(below(5) - 2); };
    std::vector<LMSprite*> made;
    const auto depth = [&](const LMNode* node) {
        int levels = 0;
        for (; node != batch_.get(); node = node->parent())
            ++levels;
        return levels;
    };
    const auto height = [](LMSprite* sprite) {
        const auto levels = [](const auto& self, LMNode* node) -> int {
            int deepest = 0;
            for (uint64_t i = 0; node->children() && i < node->children()->count(); ++i)
                deepest = std::max(deepest, self(self, static_cast<LMNode*>(node->children()->objectAtIndex(i))));
            return deepest + 1;
        };
        return levels(levels, sprite);
    };
    const auto pick = [&](auto&& wanted) -> LMSprite* {
        std::vector<LMSprite*> candidates;
        std::copy_if(made.begin(), made.end(), std::back_inserter(candidates), wanted);
        return candidates.empty() ? nullptr : candidates[static_cast<size_t>(below(static_cast<int>(candidates.size())))];
    };
    // The batch node or an attached sprite that can take a subtree of `levels` in three levels.
    const auto parentFor = [&](int levels) -> LMNode* {
        LMSprite* sprite = pick([&](LMSprite* s) { return s->usesBatchNode() && depth(s) + levels <= 3; });
        return sprite && below(3) != 0 ? static_cast<LMNode*>(sprite) : batch_.get();
    };

    for (int step = 0; step < 800; ++step) {
        std::string what;
        const int action = below(8);
        if (action < 3 && batch_->descendants()->count() < 60) {
            what = "add";
            LMNode* parent = parentFor(1);
            LMSprite* sprite = add(parent, anyZ());
            const auto id = static_cast<uint8_t>(made.size());
            sprite->setColor({id, static_cast<uint8_t>(made.size() >> 8), 7});
            made.push_back(sprite);
        } else if (action < 5) {
            what = "reorder";
            if (LMSprite* s = pick([](LMSprite* candidate) { return candidate->usesBatchNode(); }))
                s->parent()->reorderChild(s, anyZ());
        } else if (action == 5) {
            what = "remove";
            if (LMSprite* s = pick([](LMSprite* candidate) { return candidate->usesBatchNode(); }))
                s->parent()->removeChild(s, true);
        } else if (action == 6) {
            what = "put back a removed subtree";
            if (LMSprite* s = pick([](LMSprite* candidate) { return !candidate->parent(); }))
                parentFor(height(s))->addChild(s, anyZ(), 0);
        } else {
            what = "renumber";
            EXPECT_EQ(batch_->rebuildIndexInOrder(batch_.get(), 0), batch_->descendants()->count());
        }
        ASSERT_EQ(atlasMismatch(), "") << "after step " << step << " (" << what << ")";
    }
}

// Children sorted again behind the batch node's back: rebuilding moves quads and descendants.
TEST_F(SpriteBatchNodeTest, RebuildingTheIndexMovesQuadsAlong)
{
    LMSprite* a = add(batch_.get(), 0);
    LMSprite* b = add(batch_.get(), 0);
    LMSprite* p = add(batch_.get(), 0);
    LMSprite* under = add(p, -1);
    LMSprite* over = add(p, 1);
    uint8_t id = 0;
    for (LMSprite* sprite : {a, b, p, under, over})
        sprite->setColor({++id, 0, 0}); // quads that differ
    batch_->LMNode::reorderChild(a, 2);
    p->LMNode::reorderChild(under, 3);
    ASSERT_NE(atlasMismatch(), "");

    EXPECT_EQ(batch_->rebuildIndexInOrder(batch_.get(), 0), 5u);
    expectConsistent();
    EXPECT_EQ(b->atlasIndex(), 0u);
    EXPECT_EQ(under->atlasIndex(), 3u);
    EXPECT_EQ(a->atlasIndex(), 4u);
}

TEST_F(SpriteBatchNodeTest, CapacityGrowsPastWhatOneDrawAddresses)
{
    // Default growth passes 13 478 and steps to 17 972, past the 16 384 quads of one draw.
    for (uint64_t i = 0; i <= LMTextureAtlas::kQuadsPerDraw; ++i)
        batch_->addChild(makeSprite().get(), 0, 0);
    EXPECT_EQ(batch_->textureAtlas()->capacity(), 17972u);
    EXPECT_EQ(batch_->textureAtlas()->totalQuads(), LMTextureAtlas::kQuadsPerDraw + 1);
    EXPECT_EQ(static_cast<LMSprite*>(batch_->descendants()->lastObject())->atlasIndex(), LMTextureAtlas::kQuadsPerDraw);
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

// An only translated parent passes its position on only when its translation is honoured; its
// anchor always applies. The flag is set on both sprites, so the case holds whichever of them
// it is read from.
TEST_F(SpriteBatchNodeTest, ATranslatedParentMovesItsChildOnlyWhenTranslationIsHonoured)
{
    struct Case {
        int32_t honor;
        lmVertex3F childBottomLeft;
    };
    const Case cases[] = {
        {LM_HONOR_PARENT_TRANSFORM_ALL, {2, 12, 0}},
        {LM_HONOR_PARENT_TRANSFORM_TRANSLATE, {2, 12, 0}},
        {LM_HONOR_PARENT_TRANSFORM_ROTATE | LM_HONOR_PARENT_TRANSFORM_SCALE | LM_HONOR_PARENT_TRANSFORM_SKEW,
         {-8, -8, 0}},
    };
    LMSprite* s = add(batch_.get(), 0);
    s->setPosition(PointMake(10, 20)); // 8 x 8, anchor (4, 4) in pixels
    LMSprite* kid = add(s, 0);
    kid->setPosition(PointMake(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.honor);
        s->setHonorParentTransform(c.honor);
        kid->setHonorParentTransform(c.honor);
        kid->setDirty(true);
        kid->updateTransform();
        EXPECT_EQ(batch_->textureAtlas()->quads()[1].bl.vertices, c.childBottomLeft);
    }
}

// A skewed, unevenly scaled, rotated and flipped sprite with a child and a grandchild under
// `parent`; answers the three in that order.
std::vector<LMSprite*> addTransformedTree(LMNode* parent, LMTexture2D* texture, std::vector<LMRef<LMSprite>>& keep)
{
    const auto make = [&](LMNode* under, int64_t z, Rect rect) {
        keep.push_back(LMSprite::spriteWithTexture(texture, rect));
        under->addChild(keep.back().get(), z, 0);
        return keep.back().get();
    };
    LMSprite* a = make(parent, 0, RectMake(0, 0, 16, 16));
    a->setPosition(PointMake(30.3, 28.6));
    a->setSkewX(20);
    a->setSkewY(-10);
    a->setScaleX(1.4f);
    a->setScaleY(0.7f);
    a->setRotation(25);
    a->setFlipX(true);
    LMSprite* b = make(a, -1, RectMake(4, 2, 10, 12));
    b->setPosition(PointMake(14.2, 3.1));
    b->setRotation(-40);
    b->setScale(0.9f);
    b->setSkewY(15);
    b->setFlipY(true);
    LMSprite* c = make(b, 1, RectMake(2, 4, 12, 8));
    c->setPosition(PointMake(2.4, 9.7));
    c->setAnchorPoint(PointMake(0.2, 0.7));
    c->setScaleX(1.3f);
    c->setScaleY(0.6f);
    c->setSkewX(-12);
    return {a, b, c};
}

TEST_F(SpriteBatchNodeTest, BatchedSpritesLandOnTheSamePixelsAsSelfDrawnOnes)
{
    std::vector<LMRef<LMSprite>> keep;
    const std::vector<LMSprite*> batched = addTransformedTree(batch_.get(), texture_.get(), keep);
    LMRef<LMNode> root = LMNode::node();
    const std::vector<LMSprite*> alone = addTransformedTree(root.get(), texture_.get(), keep);

    prepareDrawing();
    batch_->visit();
    const std::vector<RGBA> throughBatch = readPixels();
    prepareDrawing();
    root->visit();
    const std::vector<RGBA> selfDrawn = readPixels();

    const auto drawn = std::count_if(selfDrawn.begin(), selfDrawn.end(), [](RGBA p) { return p.a != 0; });
    EXPECT_GT(drawn, 300);
    size_t differing = 0;
    for (size_t i = 0; i < selfDrawn.size(); ++i)
        differing += throughBatch[i] == selfDrawn[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u) << "pixels that differ";

    // The atlas corners are the self-drawn corners taken through every node's transform.
    for (size_t i = 0; i < batched.size(); ++i) {
        const lmV3F_C4B_T2F_Quad atlasQuad = batch_->textureAtlas()->quads()[batched[i]->atlasIndex()];
        const lmV3F_C4B_T2F_Quad localQuad = alone[i]->quad();
        const AffineTransform toWorld = alone[i]->nodeToWorldTransform();
        const auto expectCorner = [&](const lmV3F_C4B_T2F& batchCorner, const lmV3F_C4B_T2F& localCorner) {
            const Point world = PointApplyAffineTransform({localCorner.vertices.x, localCorner.vertices.y}, toWorld);
            EXPECT_NEAR(batchCorner.vertices.x, world.x, 1e-3) << "sprite " << i;
            EXPECT_NEAR(batchCorner.vertices.y, world.y, 1e-3) << "sprite " << i;
        };
        expectCorner(atlasQuad.bl, localQuad.bl);
        expectCorner(atlasQuad.br, localQuad.br);
        expectCorner(atlasQuad.tl, localQuad.tl);
        expectCorner(atlasQuad.tr, localQuad.tr);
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

// A moving sprite writes only its vertices into the atlas: colour and texture changes made
// between moves still reach its quad there, and they leave the moved vertices alone.
TEST_F(SpriteBatchNodeTest, ChangesBetweenMovesReachTheAtlasQuad)
{
    LMSprite* s = add(batch_.get(), 0);
    const lmV3F_C4B_T2F_Quad& inAtlas = batch_->textureAtlas()->quads()[0];
    const auto expectQuadIsTheSprites = [&] {
        const lmV3F_C4B_T2F_Quad q = s->quad();
        EXPECT_EQ(std::memcmp(&q, &inAtlas, sizeof q), 0);
    };
    s->setPosition(PointMake(10, 20));
    s->updateTransform();
    s->setPosition(PointMake(30, 20));
    s->updateTransform();

    s->setOpacity(128);
    EXPECT_EQ(inAtlas.bl.colors, (lmColor4B{128, 128, 128, 128}));
    EXPECT_EQ(inAtlas.bl.vertices, (lmVertex3F{26, 16, 0}));
    expectQuadIsTheSprites();

    // The 8 x 8 rectangle is the left half of the 16 x 16 texture: flipped, bl takes the right edge.
    s->setFlipX(true);
    s->updateTransform();
    EXPECT_EQ(inAtlas.bl.texCoords, (lmTex2F{0.5f, 0.5f}));
    EXPECT_EQ(inAtlas.br.texCoords, (lmTex2F{0, 0.5f}));
    EXPECT_EQ(inAtlas.bl.vertices, (lmVertex3F{26, 16, 0}));

    s->setPosition(PointMake(40, 20));
    s->updateTransform();
    EXPECT_EQ(inAtlas.bl.vertices, (lmVertex3F{36, 16, 0}));
    EXPECT_EQ(inAtlas.bl.texCoords, (lmTex2F{0.5f, 0.5f}));
    EXPECT_EQ(inAtlas.tr.colors, (lmColor4B{128, 128, 128, 128}));
    expectQuadIsTheSprites();

    // New texture coordinates alone, then a move: the right half, still flipped.
    s->updateTextureCoords(RectMake(8, 0, 8, 8));
    s->setPosition(PointMake(50, 20));
    s->updateTransform();
    EXPECT_EQ(inAtlas.bl.texCoords, (lmTex2F{1, 0.5f}));
    EXPECT_EQ(inAtlas.bl.vertices, (lmVertex3F{46, 16, 0}));
    expectQuadIsTheSprites();
}

// The vertices a sprite straight on the batch node must have: its own node-to-parent transform
// applied to its corners in floats, as a self-drawn sprite's matrix would place them.
void expectVerticesUnderOwnTransform(LMSprite* s, const std::string& label)
{
    const AffineTransform m = s->nodeToParentTransform();
    const auto a = static_cast<float>(m.a), b = static_cast<float>(m.b);
    const auto c = static_cast<float>(m.c), d = static_cast<float>(m.d);
    const auto tx = static_cast<float>(m.tx), ty = static_cast<float>(m.ty);
    const auto x1 = static_cast<float>(s->offsetPositionInPixels().x);
    const auto y1 = static_cast<float>(s->offsetPositionInPixels().y);
    const float x2 = x1 + static_cast<float>(s->textureRect().size.width);
    const float y2 = y1 + static_cast<float>(s->textureRect().size.height);
    const auto at = [&](float x, float y) {
        return lmVertex3F{a * x + c * y + tx, b * x + d * y + ty, s->vertexZ()};
    };
    const lmV3F_C4B_T2F_Quad q = s->quad();
    EXPECT_EQ(q.bl.vertices, at(x1, y1)) << label;
    EXPECT_EQ(q.br.vertices, at(x2, y1)) << label;
    EXPECT_EQ(q.tr.vertices, at(x2, y2)) << label;
    EXPECT_EQ(q.tl.vertices, at(x1, y2)) << label;
}

// A sprite that only moves keeps its shape from its last full update and adds the new position;
// the result must be the whole transform's to the last bit, for any shape and position.
TEST_F(SpriteBatchNodeTest, AMovedSpriteTakesItsWholeTransform)
{
    struct Shape {
        const char* name;
        float rotation, scaleX, scaleY, skewX;
        Point anchor;
    };
    const Shape shapes[] = {
        {"translated", 0, 1, 1, 0, PointMake(0.5, 0.5)},
        {"anchored at a corner", 0, 1, 1, 0, PointMake(0, 0)},
        {"rotated", 33, 1, 1, 0, PointMake(0.5, 0.5)},
        {"scaled", 0, 1.5f, 0.75f, 0, PointMake(0.25, 0.6)},
        {"skewed and rotated", -71, 1, 2, 12, PointMake(0.3, 0.9)},
    };
    const Point positions[] = {PointMake(10.3, 20.7), PointMake(-3.1, 1e4 / 3), PointMake(12345.678, 0.1)};
    for (const Shape& shape : shapes) {
        LMSprite* s = add(batch_.get(), 0);
        s->setRotation(shape.rotation);
        s->setScaleX(shape.scaleX);
        s->setScaleY(shape.scaleY);
        s->setSkewX(shape.skewX);
        s->setAnchorPoint(shape.anchor);
        s->updateTransform();
        for (Point p : positions) {
            s->setPosition(p);
            s->updateTransform();
            expectVerticesUnderOwnTransform(s, shape.name);
        }
    }
}

// Anything but a move changes the quad's shape, whether it comes before or after a move in the
// same frame.
TEST_F(SpriteBatchNodeTest, ChangesBesidesAMoveReshapeTheQuad)
{
    struct Change {
        const char* name;
        void (*apply)(LMSprite*);
    };
    const Change changes[] = {
        {"rotation", [](LMSprite* s) { s->setRotation(45); }},
        {"scale", [](LMSprite* s) { s->setScale(2); }},
        {"skew", [](LMSprite* s) { s->setSkewY(20); }},
        {"anchor", [](LMSprite* s) { s->setAnchorPoint(PointMake(1, 0)); }},
        // The anchor point stays (0.5, 0.5) of a larger size: 2 pixels further.
        {"content size", [](LMSprite* s) { s->setContentSize(SizeMake(12, 12)); }},
        {"depth", [](LMSprite* s) { s->setVertexZ(3); }},
        {"rectangle", [](LMSprite* s) { s->setTextureRect(RectMake(0, 0, 4, 6)); }},
        {"hidden and shown", [](LMSprite* s) {
             s->setVisible(false);
             s->updateTransform();
             s->setVisible(true);
         }},
    };
    for (const Change& change : changes) {
        for (const bool changeFirst : {true, false}) {
            LMSprite* s = add(batch_.get(), 0);
            s->setPosition(PointMake(30, 40));
            s->updateTransform();
            if (changeFirst)
                change.apply(s);
            s->setPosition(PointMake(50, 60));
            if (!changeFirst)
                change.apply(s);
            s->updateTransform();
            expectVerticesUnderOwnTransform(s, change.name);
            s->setPosition(PointMake(70, 80));
            s->updateTransform();
            expectVerticesUnderOwnTransform(s, change.name);
        }
    }
}

// Its shape was worked out straight under the batch node; under another sprite it is no longer
// its own.
TEST_F(SpriteBatchNodeTest, ASpriteMovedUnderAnotherTakesItsNewParentsTransform)
{
    LMSprite* parent = add(batch_.get(), 0);
    parent->setPosition(PointMake(100, 100));
    LMSprite* s = add(batch_.get(), 0);
    s->setPosition(PointMake(10, 10));
    s->updateTransform();
    LMRef<LMSprite> keep(s);
    batch_->removeChild(s, false);
    parent->addChild(s, 0, 0);
    s->setPosition(PointMake(20, 20));
    parent->updateTransform();
    s->updateTransform();
    // Child origin at the parent's bottom-left (96, 96), then 20 on and less its own anchor 4.
    EXPECT_EQ(s->quad().bl.vertices, (lmVertex3F{112, 112, 0}));
}

// The batch node keeps shapes by atlas slot: a sprite whose slot changed (a sprite inserted or
// removed before it, a reorder) must not move a shape left there by another sprite.
TEST_F(SpriteBatchNodeTest, AMovedSpriteKeepsItsOwnShapeWhenSlotsShift)
{
    struct Edit {
        const char* name;
        std::function<void(LMSprite* first)> apply;
    };
    const Edit edits[] = {
        {"inserted before", [this](LMSprite*) { add(batch_.get(), -1); }},
        {"removed before", [this](LMSprite* first) { batch_->removeChild(first, true); }},
        {"reordered", [this](LMSprite* first) { batch_->reorderChild(first, 5); }},
    };
    for (const Edit& edit : edits) {
        batch_->removeAllChildrenWithCleanup(true);
        LMSprite* first = add(batch_.get(), 0);
        first->setScale(3);
        first->setRotation(30);
        LMSprite* second = add(batch_.get(), 0);
        for (LMSprite* s : {first, second}) {
            s->setPosition(PointMake(20, 30));
            s->updateTransform();
        }
        edit.apply(first);
        second->setPosition(PointMake(40, 50));
        for (LMObject* d : *batch_->descendants())
            static_cast<LMSprite*>(d)->updateTransform();
        expectVerticesUnderOwnTransform(second, edit.name);
        expectConsistent();
    }
}

// A batch node given another atlas: its sprites still write where their quads are, and the new
// atlas stays as it was given. The second move is the one that would take a shape kept for the
// node's atlas: the sprite must not freeze after its first move.
TEST_F(SpriteBatchNodeTest, MovesAfterTheAtlasIsReplacedStayInTheSpritesAtlas)
{
    LMSprite* s = add(batch_.get(), 0);
    s->updateTransform();
    // The sprite does not own its atlas: kept alive here, as an application swapping atlases must.
    const LMRef<LMTextureAtlas> own(s->textureAtlas());
    const LMRef<LMTextureAtlas> other = LMTextureAtlas::textureAtlasWithTexture(texture_.get(), 4);
    batch_->setTextureAtlas(other.get());
    for (const Point moveTo : {PointMake(40, 50), PointMake(60, 70)}) {
        s->setPosition(moveTo);
        s->updateTransform();
        expectVerticesUnderOwnTransform(s, "moved");
        EXPECT_EQ(own->quads()[0].bl.vertices, s->quad().bl.vertices);
        EXPECT_EQ(other->totalQuads(), 0u);
    }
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
