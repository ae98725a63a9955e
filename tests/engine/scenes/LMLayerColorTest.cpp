/*
 * Tests colour layers and gradient layers by drawing them in a scene for one frame through the
 * director fixture, then reading back screen pixels and the GL blend state. The drawing helper
 * adds the layers bottom first under a fresh scene, switches to the 2D projection, runs the scene
 * and turns once. A probe subclass exposes a gradient's four corner colours, so interpolation can
 * be checked without drawing.
 */
#include "../director/DirectorFixture.h"

#include "scenes/LMLayerColor.h"
#include "scenes/LMLayerGradient.h"
#include "scenes/LMScene.h"

namespace {

using Pixel = FrameImage::Pixel;

class LMLayerColorTest : public DirectorFixture {
protected:
    // Draws one frame of a scene holding the layers, bottom first.
    void drawLayers(std::initializer_list<LMLayer*> layers)
    {
        auto scene = LMScene::node();
        for (LMLayer* layer : layers)
            scene->addChild(layer);
        director_->setProjection(kLMDirectorProjection2D);
        director_->runWithScene(scene.get());
        turn();
    }

    // Reads the current source and destination blend factors, so tests can see what a layer's draw
    // leaves set.
    static std::pair<GLint, GLint> blendFunction()
    {
        GLint src = 0;
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        return {src, dst};
    }
};

TEST_F(LMLayerColorTest, OpaqueLayerCoversItsRectangle)
{
    auto background = LMLayerColor::layerWithColor({0, 0, 255, 255});
    auto square = LMLayerColor::layerWithColor({255, 0, 0, 255}, 10, 8);
    drawLayers({background.get(), square.get()});
    // The 10 x 8 square covers pixels 0 to 9 across and 0 to 7 up; (10, 7) and (9, 8) are the
    // first background pixels past each edge, and (47, 31) lies far outside it.
    EXPECT_EQ(pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(9, 7), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(10, 7), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(9, 8), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(47, 31), (Pixel{0, 0, 255, 255}));
}

TEST_F(LMLayerColorTest, TranslucentLayerBlendsWithItsAlphaAndRestoresTheStandingBlend)
{
    auto background = LMLayerColor::layerWithColor({0, 0, 255, 255});
    auto veil = LMLayerColor::layerWithColor({255, 0, 0, 128});
    drawLayers({background.get(), veil.get()});
    const Pixel p = pixelAt(20, 20);
    // Alpha 128 over opaque blue leaves red about 128 and blue about 127, with one step allowed
    // for rounding.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 127, 1);
    // After drawing, blending is back to the standing function: one, and one minus source alpha.
    EXPECT_EQ(blendFunction(), std::make_pair(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(LMLayerColorTest, BlendFunctionIsSetOnlyWhenNeeded)
{
    auto layer = LMLayerColor::layerWithColor({255, 0, 0, 255}, 4, 4);
    // An opaque layer with the standing blend function leaves whatever blending is set.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // draw is called directly, outside any scene, to see only what it changes itself.
    layer->draw();
    EXPECT_EQ(blendFunction(), std::make_pair(GL_SRC_ALPHA, GL_ONE));

    layer->setBlendFunc({GL_ONE, GL_ONE});
    EXPECT_EQ(layer->blendFunc(), (lmBlendFunc{GL_ONE, GL_ONE}));
    layer->draw();
    // With a custom blend function, draw sets it and then puts back the standing function, not the
    // one the test had set before.
    EXPECT_EQ(blendFunction(), std::make_pair(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));

    auto background = LMLayerColor::layerWithColor({0, 0, 255, 255});
    drawLayers({background.get(), layer.get()});
    // With one-and-one blending, red drawn over blue adds up to magenta.
    EXPECT_EQ(pixelAt(1, 1), (Pixel{255, 0, 255, 255})) << "added";
}

TEST_F(LMLayerColorTest, SizeIsInPointsAndCornersInPixels)
{
    // At scale 2 the 6 x 4 point layer covers 12 x 8 pixels, so (11, 7) is its last pixel and (12,
    // 7) and (11, 8) lie past it.
    director_->setContentScaleFactor(2);
    auto background = LMLayerColor::layerWithColor({0, 0, 0, 255});
    auto square = LMLayerColor::layerWithColor({0, 255, 0, 255}, 5, 5);
    square->changeWidth(6);
    square->changeHeight(4);
    EXPECT_EQ(square->contentSize(), SizeMake(6, 4));
    EXPECT_EQ(square->contentSizeInPixels(), SizeMake(12, 8));
    drawLayers({background.get(), square.get()});
    EXPECT_EQ(pixelAt(11, 7), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(12, 7), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(11, 8), (Pixel{0, 0, 0, 255}));
}

TEST_F(LMLayerColorTest, ColourAndOpacitySetEveryCorner)
{
    // With no size given the layer fills the frame, and the colour's fourth component becomes its
    // opacity.
    auto layer = LMLayerColor::layerWithColor({1, 2, 3, 4});
    EXPECT_EQ(layer->color(), (lmColor3B{1, 2, 3}));
    EXPECT_EQ(layer->opacity(), 4);
    EXPECT_EQ(layer->contentSize(), SizeMake(kWidth, kHeight));
    // The new colour and full opacity must reach every corner, checked at two opposite pixels.
    layer->setColor({9, 8, 7});
    layer->setOpacity(255);
    auto background = LMLayerColor::layerWithColor({0, 0, 0, 255});
    drawLayers({background.get(), layer.get()});
    EXPECT_EQ(pixelAt(0, 0), (Pixel{9, 8, 7, 255}));
    EXPECT_EQ(pixelAt(47, 31), (Pixel{9, 8, 7, 255}));
}

// Exposes the corner colours of a gradient.
class GradientProbe : public LMLayerGradient {
public:
    static LMRef<GradientProbe> make(lmColor4B start, lmColor4B end, Point vector)
    {
        // Initialises through lmInit with the start colour, end colour and direction.
        return lmInit(new GradientProbe, [&](GradientProbe& g) { return g.initWithColor(start, end, vector); });
    }
    // Bottom-left, bottom-right, top-left, top-right.
    lmColor4B corner(int i) const { return squareColors_[i]; }
};

TEST_F(LMLayerColorTest, GradientCornersFollowTheDirection)
{
    struct Case {
        bool compressed;
        GLubyte top;
        GLubyte bottom;
    };
    // Opaque white at the start, transparent black at the end, downwards.
    const Case cases[] = {{false, 217, 37}, {true, 254, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressed);
        auto gradient = GradientProbe::make({255, 255, 255, 255}, {0, 0, 0, 0}, {0, -1});
        // Compressed interpolation is on by default; each case then sets it explicitly.
        EXPECT_TRUE(gradient->compressedInterpolation());
        gradient->setCompressedInterpolation(c.compressed);
        const lmColor4B top{c.top, c.top, c.top, c.top};
        const lmColor4B bottom{c.bottom, c.bottom, c.bottom, c.bottom};
        // The downward vector puts the start colour in the top corners, 2 and 3, and the end in
        // the bottom ones, 0 and 1; all four channels of a corner share one value, since each end
        // colour has equal channels.
        EXPECT_EQ(gradient->corner(0), bottom);
        EXPECT_EQ(gradient->corner(1), bottom);
        EXPECT_EQ(gradient->corner(2), top);
        EXPECT_EQ(gradient->corner(3), top);
    }
}

TEST_F(LMLayerColorTest, GradientKeepsStartInTheLayerColourAndScalesAlphaByOpacity)
{
    // A zero vector with differing start and end opacities: the layer's own opacity starts full,
    // while the start and end opacities are kept apart.
    auto gradient = GradientProbe::make({10, 20, 30, 200}, {40, 50, 60, 100}, {0, 0});
    EXPECT_EQ(gradient->startColor(), (lmColor3B{10, 20, 30}));
    EXPECT_EQ(gradient->endColor(), (lmColor3B{40, 50, 60}));
    EXPECT_EQ(gradient->opacity(), 255);
    EXPECT_EQ(gradient->startOpacity(), 200);
    EXPECT_EQ(gradient->endOpacity(), 100);
    EXPECT_EQ(gradient->contentSize(), SizeMake(kWidth, kHeight));
    // A zero vector leaves the plain colour in every corner.
    EXPECT_EQ(gradient->corner(3), (lmColor4B{10, 20, 30, 255}));

    // An upward vector, compressed interpolation off, both ends opaque and the layer's opacity at
    // 128, which scales every corner's alpha to 128.
    gradient->setVector({0, 1});
    gradient->setCompressedInterpolation(false);
    gradient->setOpacity(128);
    gradient->setStartOpacity(255);
    gradient->setEndOpacity(255);
    gradient->setEndColor({40, 50, 60});
    // Upwards: the bottom corners lean to the start colour; alpha = 255 x (128 / 255).
    EXPECT_EQ(gradient->corner(0), (lmColor4B{14, 24, 34, 128}));
    EXPECT_EQ(gradient->corner(2), (lmColor4B{35, 45, 55, 128}));
}

} // namespace
