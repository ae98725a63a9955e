/*
 * Fills the extension table on first call by asking EGL for each listed entry point by name; the
 * function-local static keeps one table for the whole process.
 */
#include "GLES.h"

#include <EGL/egl.h>

namespace {

GLExtensionTable loadExtensions()
{
    GLExtensionTable table;
#define GRAFONA_GL_LOAD(ret, name, params, args) \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(eglGetProcAddress(#name));
    GRAFONA_GL_EXTENSION_FUNCTIONS(GRAFONA_GL_LOAD)
#undef GRAFONA_GL_LOAD
    return table;
}

} // namespace

const GLExtensionTable& glExtensions()
{
    static const GLExtensionTable table = loadExtensions();
    return table;
}
