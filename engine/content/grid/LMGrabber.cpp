/*
 * Captures drawing into a texture through a framebuffer object of the grabber's own. grab attaches
 * the texture once, then each beforeRender/afterRender pair switches drawing into it and back.
 * bindOwn saves the binding it replaces in oldFBO_, so a second bindOwn before afterRender would
 * overwrite the saved binding with the grabber's own.
 */
#include "content/grid/LMGrabber.h"

#include "textures/LMTexture2D.h"

#include "Log.h"

LMRef<LMGrabber> LMGrabber::grabber()
{
    return lmInit(new LMGrabber, [](LMGrabber& g) { return g.init(); });
}

bool LMGrabber::init()
{
    glGenFramebuffersOES(1, &fbo_);
    return true;
}

LMGrabber::~LMGrabber()
{
    if (fbo_)
        glDeleteFramebuffersOES(1, &fbo_);
}

void LMGrabber::bindOwn()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    // The binding query returns a GLint; it is stored so that grab and afterRender can restore
    // that framebuffer.
    oldFBO_ = bound;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
}

void LMGrabber::grab(LMTexture2D* texture)
{
    bindOwn();
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(), 0);
    GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    LMAssert(status == GL_FRAMEBUFFER_COMPLETE_OES, "Frame Grabber: Could not attach texture to framebuffer");
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
}

void LMGrabber::beforeRender(LMTexture2D*)
{
    bindOwn();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LMGrabber::afterRender(LMTexture2D*)
{
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
}
