/*
 * Wraps EGL contexts for OpenGL ES 1.x on one process-wide surfaceless display. Each method looks
 * that display up through surfacelessDisplay, and create returns null when the display could not
 * be had.
 */
#include "GLContext.h"

#include "Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdlib>
#include <mutex>

namespace {

// One EGL display for the process, initialised on first use and never terminated: contexts may
// be released from destructors that run during exit.
EGLDisplay surfacelessDisplay()
{
    // A function-local static runs the initialiser once even when several threads call it; a
    // failure is kept as EGL_NO_DISPLAY, so later calls do not retry.
    static EGLDisplay display = [] {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay d = getPlatformDisplay
                           ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : EGL_NO_DISPLAY;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) {
            lmLog("GL: no surfaceless EGL display (error 0x%x)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        return d;
    }();
    return display;
}

} // namespace

LMRef<GLContext> GLContext::create(const GLContext* shareWith)
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->context_) : EGL_NO_CONTEXT;
    // The bound API is per-thread EGL state, and the initialiser only set it on the thread that
    // first ran it.
    eglBindAPI(EGL_OPENGL_ES_API);
    // No config is needed because the context is never paired with a window or pbuffer surface.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, attributes);
    if (context == EGL_NO_CONTEXT) {
        lmLog("GL: cannot create an OpenGL ES 1.1 context (error 0x%x)", eglGetError());
        return nullptr;
    }
    LMRef<GLContext> result = LMRef<GLContext>::adopt(new GLContext);
    result->context_ = context;
    return result;
}

GLContext::~GLContext()
{
    EGLDisplay display = surfacelessDisplay();
    // Unbinding first means destruction does not leave this thread with a current context.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
}

bool GLContext::makeCurrent() const
{
    return eglMakeCurrent(surfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void GLContext::clearCurrent()
{
    EGLDisplay display = surfacelessDisplay();
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLContext::hasCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

void preferSingleThreadedSoftwareRendering()
{
    // An overwrite flag of 0 keeps any value already in the environment.
    setenv("LP_NUM_THREADS", "0", 0);
}
