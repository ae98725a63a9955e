#pragma once
// A GL test that draws textures 1:1 in pixel coordinates: texturing and the vertex and
// texture-coordinate arrays on, no blending, white colour, so drawn pixels are the texels.

#include "GLTestFixture.h"

class TextureDrawFixture : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        setPixelProjection();
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
    }
};
