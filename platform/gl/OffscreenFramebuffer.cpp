/*
 * Makes a framebuffer object with one RGBA8 colour renderbuffer in the current context, leaving
 * both bound and the viewport covering them. The destructor deletes both in whatever context is
 * current at that time.
 */
#include "gl/OffscreenFramebuffer.h"

OffscreenFramebuffer::OffscreenFramebuffer(int width, int height)
{
    glGenFramebuffersOES(1, &framebuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer_);
    glGenRenderbuffersOES(1, &colorbuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorbuffer_);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colorbuffer_);
    complete_ = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    glViewport(0, 0, width, height);
}

OffscreenFramebuffer::~OffscreenFramebuffer()
{
    glDeleteRenderbuffersOES(1, &colorbuffer_);
    glDeleteFramebuffersOES(1, &framebuffer_);
}
