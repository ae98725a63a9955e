/*
 * Tests GL contexts in three ways: the extension entry points are loaded with a context current, a
 * red square drawn over a blue clear reads back correctly, and a second context created from a
 * first can see the first one's texture.
 */
#include "GLTestFixture.h"

namespace {

using GLContextTest = GLTestFixture;

TEST_F(GLContextTest, ExtensionEntryPointsAreLoaded)
{
    const GLExtensionTable& table = glExtensions();
    EXPECT_NE(table.glGenFramebuffersOES, nullptr);
    EXPECT_NE(table.glCheckFramebufferStatusOES, nullptr);
    EXPECT_NE(table.glGenerateMipmapOES, nullptr);
    EXPECT_NE(table.glDiscardFramebufferEXT, nullptr);
    EXPECT_TRUE(GLContext::hasCurrent());
}

TEST_F(GLContextTest, DrawsIntoFramebufferAndReadsBack)
{
    setPixelProjection();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // These are the four corners of a 32×32 square in triangle-strip order; the checks below
    // assume one unit is one pixel, so (4, 4) lies inside the square and (40, 40) outside it.
    const GLfloat square[] = {0, 0, 32, 0, 0, 32, 32, 32};
    // Texturing is switched off so the square takes the flat glColor4f colour.
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, square);
    glColor4f(1, 0, 0, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);

    EXPECT_EQ(pixelAt(4, 4), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(40, 40), (RGBA{0, 0, 255, 255}));
    // This confirms that none of the calls above raised a GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// This test has no fixture, so it creates its own contexts and makes each one current itself.
TEST(GLContextSharing, TexturesAreSharedWithinGroup)
{
    LMRef<GLContext> first = GLContext::create();
    ASSERT_TRUE(first && first->makeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);

    // The second context is created from the first, and glIsTexture then confirms that the texture
    // name made in the first is also valid in the second.
    LMRef<GLContext> second = GLContext::create(first.get());
    ASSERT_TRUE(second && second->makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    // After clearing, no context stays current for later tests.
    GLContext::clearCurrent();
    EXPECT_FALSE(GLContext::hasCurrent());
}

} // namespace
