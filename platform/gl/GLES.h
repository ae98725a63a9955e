#pragma once
// OpenGL ES 1.1 with the framebuffer-object, mipmap-generation, discard and multisample entry
// points. Debian's libGLESv1_CM does not export the extension functions, so they are loaded once
// through eglGetProcAddress into a table; the inline functions below keep their usual names.

#include <GLES/gl.h>
#include <GLES/glext.h>

#ifdef GL_GLEXT_PROTOTYPES
#error "GL_GLEXT_PROTOTYPES must stay undefined: extension entry points come from glExtensions()"
#endif

// Each entry: return type, name, parameter list, argument names.
#define GRAFONA_GL_EXTENSION_FUNCTIONS(X)                                                                      \
    X(GLboolean, glIsRenderbufferOES, (GLuint rb), (rb))                                                         \
    X(void, glBindRenderbufferOES, (GLenum t, GLuint rb), (t, rb))                                               \
    X(void, glDeleteRenderbuffersOES, (GLsizei n, const GLuint* rbs), (n, rbs))                                  \
    X(void, glGenRenderbuffersOES, (GLsizei n, GLuint* rbs), (n, rbs))                                           \
    X(void, glRenderbufferStorageOES, (GLenum t, GLenum f, GLsizei w, GLsizei h), (t, f, w, h))                  \
    X(void, glGetRenderbufferParameterivOES, (GLenum t, GLenum p, GLint* v), (t, p, v))                          \
    X(GLboolean, glIsFramebufferOES, (GLuint fb), (fb))                                                          \
    X(void, glBindFramebufferOES, (GLenum t, GLuint fb), (t, fb))                                                \
    X(void, glDeleteFramebuffersOES, (GLsizei n, const GLuint* fbs), (n, fbs))                                   \
    X(void, glGenFramebuffersOES, (GLsizei n, GLuint* fbs), (n, fbs))                                            \
    X(GLenum, glCheckFramebufferStatusOES, (GLenum t), (t))                                                      \
    X(void, glFramebufferRenderbufferOES, (GLenum t, GLenum a, GLenum rt, GLuint rb), (t, a, rt, rb))            \
    X(void, glFramebufferTexture2DOES, (GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l), (t, a, tt, tex, l)) \
    X(void, glGetFramebufferAttachmentParameterivOES, (GLenum t, GLenum a, GLenum p, GLint* v), (t, a, p, v))    \
    X(void, glGenerateMipmapOES, (GLenum t), (t))                                                                \
    X(void, glDiscardFramebufferEXT, (GLenum t, GLsizei n, const GLenum* a), (t, n, a))                          \
    X(void, glRenderbufferStorageMultisampleAPPLE, (GLenum t, GLsizei s, GLenum f, GLsizei w, GLsizei h),        \
      (t, s, f, w, h))                                                                                           \
    X(void, glResolveMultisampleFramebufferAPPLE, (), ())

// Pointers to the extension functions; an entry the driver lacks stays null.
struct GLExtensionTable {
#define GRAFONA_GL_FIELD(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    GRAFONA_GL_EXTENSION_FUNCTIONS(GRAFONA_GL_FIELD)
#undef GRAFONA_GL_FIELD
};

// Loaded on first use; valid for every context of the process.
const GLExtensionTable& glExtensions();

#define GRAFONA_GL_INLINE(ret, name, params, args) \
    inline ret name params { return glExtensions().name args; }
GRAFONA_GL_EXTENSION_FUNCTIONS(GRAFONA_GL_INLINE)
#undef GRAFONA_GL_INLINE

#ifndef GL_MAX_SAMPLES_APPLE
#define GL_MAX_SAMPLES_APPLE 0x8D57
#endif
#ifndef GL_RENDERBUFFER_SAMPLES_APPLE
#define GL_RENDERBUFFER_SAMPLES_APPLE 0x8CAB
#endif
#ifndef GL_READ_FRAMEBUFFER_APPLE
#define GL_READ_FRAMEBUFFER_APPLE 0x8CA8
#endif
#ifndef GL_DRAW_FRAMEBUFFER_APPLE
#define GL_DRAW_FRAMEBUFFER_APPLE 0x8CA9
#endif
