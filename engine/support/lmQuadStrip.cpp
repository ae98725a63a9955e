#include "support/lmQuadStrip.h"

#include "gl/GLES.h"

#include <cstddef>

namespace {

// Each thread draws through its own current context, so each has its own staging quad.
thread_local lmV3F_C4B_T2F_Quad staged;

constexpr GLsizei kStride = sizeof(lmV3F_C4B_T2F);

const GLubyte* stagedAt(size_t offset)
{
    return reinterpret_cast<const GLubyte*>(&staged) + offset;
}

// Asks the context rather than remembering: any code may point the arrays between two quads,
// and a context made current later starts with arrays of its own. The staging quad is private
// here and far above any buffer offset, so equal pointers can only be the ones set below.
bool arraysPointAtStagedQuad()
{
    void* vertices = nullptr;
    void* colors = nullptr;
    void* texCoords = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertices);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colors);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &texCoords);
    return vertices == stagedAt(offsetof(lmV3F_C4B_T2F, vertices)) &&
           colors == stagedAt(offsetof(lmV3F_C4B_T2F, colors)) &&
           texCoords == stagedAt(offsetof(lmV3F_C4B_T2F, texCoords));
}

} // namespace

void lmDrawQuadStrip(const lmV3F_C4B_T2F_Quad& quad)
{
    staged = quad;
    if (!arraysPointAtStagedQuad()) {
        glVertexPointer(3, GL_FLOAT, kStride, stagedAt(offsetof(lmV3F_C4B_T2F, vertices)));
        glColorPointer(4, GL_UNSIGNED_BYTE, kStride, stagedAt(offsetof(lmV3F_C4B_T2F, colors)));
        glTexCoordPointer(2, GL_FLOAT, kStride, stagedAt(offsetof(lmV3F_C4B_T2F, texCoords)));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
