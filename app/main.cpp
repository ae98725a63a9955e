// Grafona's program. What runs today: the platform layer and the engine's GL context.

#include "Log.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"

#include <cstdio>

int main()
{
    LMRef<GLContext> context = GLContext::create();
    if (!context || !context->makeCurrent()) {
        lmLog("Grafona: no OpenGL ES 1.1 context could be created");
        return 1;
    }
    std::printf("Grafona: the platform layer and the engine foundation run on %s (%s).\n",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("Grafona: the sketch application itself is not built yet; nothing more to show.\n");
    return 0;
}
