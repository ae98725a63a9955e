/*
 * Tests a frame grabber that redirects drawing into a texture. grab attaches the texture to the
 * grabber's own framebuffer without leaving that framebuffer bound. beforeRender binds the
 * grabber's framebuffer, and afterRender puts the screen framebuffer back. A texture that cannot
 * serve as a colour target is refused with an assertion. The last test renders a scene whose child
 * has an active grid, checking that the child is drawn through the grid's mesh and follows it when
 * the vertices are mirrored.
 */
#include "GridTestSupport.h"

#include "content/grid/LMGrabber.h"
#include "scenes/LMLayerColor.h"
#include "scenes/LMScene.h"

#include "GLTestFixture.h"
#include "TestSupport.h"

namespace {

using Pixel = FrameImage::Pixel;

class GrabberTest : public GridFixture {
protected:
    // Returns the framebuffer bound right now, which the tests compare before and after each
    // grabber call.
    static GLint boundFramebuffer()
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        return bound;
    }

    // The texture's pixels, read through a framebuffer of the test's own.
    static RGBA texel(LMTexture2D* texture, int x, int y)
    {
        // The earlier binding is put back afterwards, so reading a texel never disturbs the
        // binding the tests are checking.
        GLint previous = boundFramebuffer();
        GLuint fbo = 0;
        glGenFramebuffersOES(1, &fbo);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo);
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(), 0);
        RGBA pixel;
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
        glDeleteFramebuffersOES(1, &fbo);
        return pixel;
    }
};

TEST_F(GrabberTest, DrawsANodeIntoTheTextureAndRestoresTheScreen)
{
    // A 64 x 32 texture whose content is 48 x 32, the size of the window.
    auto texture = blankTexture(64, 32, SizeMake(48, 32));
    auto grabber = LMGrabber::grabber();
    const GLint screen = boundFramebuffer();
    grabber->grab(texture.get());
    EXPECT_EQ(boundFramebuffer(), screen);

    // Blue is set as the clear colour, yet the checks below find transparent pixels and a clear
    // alpha of 0 after afterRender.
    glClearColor(0, 0, 1, 1);
    auto layer = LMLayerColor::layerWithColor({255, 0, 0, 255}, 10, 8);
    grabber->beforeRender(texture.get());
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(grabber->fbo()));
    director_->setProjection(kLMDirectorProjection2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    layer->visit();
    grabber->afterRender(texture.get());
    EXPECT_EQ(boundFramebuffer(), screen);

    // Prefilled with ones, so a zero alpha can only come from the query.
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0);
    // The 10 x 8 layer covers pixels 0 to 9 by 0 to 7, so (9,7) is red, while (10,7) and the far
    // content corner (47,31) are transparent rather than blue.
    EXPECT_EQ(texel(texture.get(), 9, 7), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(texel(texture.get(), 10, 7), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(texel(texture.get(), 47, 31), (RGBA{0, 0, 0, 0}));
}

TEST_F(GrabberTest, TextureThatCannotBeDrawnIntoIsRefused)
{
    std::vector<uint8_t> alpha(16 * 16, 0);
    // An alpha-only A8 texture, which the grabber cannot attach as a colour target.
    auto texture = LMTexture2D::textureWithData(alpha.data(), kLMPixelFormatA8, 16, 16, SizeMake(16, 16));
    ASSERT_TRUE(texture);
    auto grabber = LMGrabber::grabber();
    const GLint screen = boundFramebuffer();
    EXPECT_LM_ASSERT(grabber->grab(texture.get()), "Frame Grabber: Could not attach texture to framebuffer");
    // Even a refused grab leaves the screen framebuffer bound.
    EXPECT_EQ(boundFramebuffer(), screen);
}

TEST_F(GrabberTest, NodeWithAnActiveGridIsDrawnThroughTheMesh)
{
    auto scene = LMScene::node();
    auto background = LMLayerColor::layerWithColor({0, 0, 255, 255});
    auto square = LMLayerColor::layerWithColor({255, 0, 0, 255}, 10, 8);
    scene->addChild(background.get());
    scene->addChild(square.get());
    // A 2 x 2 grid that, once active, makes the square draw through its mesh.
    auto grid = LMGrid3D::gridWithSize({2, 2});
    square->setGrid(grid.get());
    grid->setActive(true);
    director_->runWithScene(scene.get());
    turn();
    EXPECT_EQ(pixelAt(1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(8, 6), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(14, 12), (Pixel{0, 0, 255, 255}));

    // Mirror the mesh: the square shows up at the right-hand edge.
    for (int64_t i = 0; i <= 2; ++i)
        for (int64_t j = 0; j <= 2; ++j) {
            lmVertex3F v = grid->originalVertex({i, j});
            // Mirrors x across the 48-pixel width, so the square that spanned 0 to 10 now shows
            // near the right edge.
            v.x = 48 - v.x;
            grid->setVertex({i, j}, v);
        }
    // Runs briefly so that a new frame renders with the edited vertices.
    runFor(0.1);
    EXPECT_EQ(pixelAt(46, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(1, 1), (Pixel{0, 0, 255, 255}));
}

}  // namespace
