/*
 * Wraps a GLContext as an EAGL context. Contexts share through their group's first GLContext, and
 * each thread holds a retained current context. A renderbuffer given storage from a layer is
 * remembered with that layer. presentRenderbuffer reads the bound renderbuffer back into frame_
 * through a private framebuffer and hands the pixels to the layer's display. Both storage and
 * present act on whatever renderbuffer is bound, so the caller binds it first and keeps this
 * context current.
 */
#include "EAGLContext.h"

#include "Log.h"

#include <EGL/egl.h>
#include <algorithm>

namespace {

// Retained by the thread it is current on.
thread_local EAGLContext* tCurrentContext = nullptr;

GLenum renderbufferFormat(const EAGLDrawableProperties& properties)
{
    // Any name other than the RGB565 one gets RGBA8 storage.
    return properties.colorFormat == kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
}

} // namespace

LMRef<EAGLContext> EAGLContext::create(EAGLSharegroup* sharegroup)
{
    LMRef<EAGLSharegroup> group = sharegroup ? LMRef<EAGLSharegroup>(sharegroup)
                                             : LMRef<EAGLSharegroup>::adopt(new EAGLSharegroup);
    // The group's root, which is null for a new group, is passed as the context to share with.
    LMRef<GLContext> context = GLContext::create(group->root());
    if (!context)
        return nullptr;
    // Only the group's first successful context becomes the root.
    if (!group->root_)
        group->root_ = context;
    LMRef<EAGLContext> result = LMRef<EAGLContext>::adopt(new EAGLContext);
    result->context_ = std::move(context);
    result->sharegroup_ = std::move(group);
    return result;
}

EAGLContext::~EAGLContext()
{
    // Framebuffers belong to this context alone and go with it; nothing to delete by hand.
    if (tCurrentContext == this)
        tCurrentContext = nullptr;
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    // On failure the previous current context stays as it was.
    if (context && !context->context_->makeCurrent())
        return false;
    if (!context)
        GLContext::clearCurrent();
    // The new context is retained before the old one is released, so setting the current context
    // again cannot free it midway. Example: A at count 1 goes to 2, then back to 1.
    if (context)
        context->retain();
    if (tCurrentContext)
        tCurrentContext->release();
    tCurrentContext = context;
    return true;
}

EAGLContext* EAGLContext::currentContext()
{
    // A GL context made current some other way makes this null while the thread still holds its
    // reference.
    return tCurrentContext && tCurrentContext->isCurrent() ? tCurrentContext : nullptr;
}

bool EAGLContext::isCurrent() const
{
    return eglGetCurrentContext() == static_cast<EGLContext>(context_->nativeContext());
}

GLuint EAGLContext::boundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &name);
    return static_cast<GLuint>(name);
}

EAGLContext::Attachment* EAGLContext::attachmentFor(GLuint renderbuffer)
{
    auto found = std::find_if(attachments_.begin(), attachments_.end(),
                              [&](const Attachment& a) { return a.renderbuffer == renderbuffer; });
    return found == attachments_.end() ? nullptr : &*found;
}

bool EAGLContext::renderbufferStorage(GLenum target, EAGLLayer* drawable)
{
    if (target != GL_RENDERBUFFER_OES || !isCurrent())
        return false;
    const GLuint renderbuffer = boundRenderbuffer();
    if (renderbuffer == 0)
        return false;
    // Giving a renderbuffer storage again replaces its earlier layer, so each name maps to at most
    // one layer.
    std::erase_if(attachments_, [&](const Attachment& a) { return a.renderbuffer == renderbuffer; });
    if (!drawable) {
        glRenderbufferStorageOES(target, GL_RGBA8_OES, 0, 0);
        return true;
    }
    glRenderbufferStorageOES(target, renderbufferFormat(drawable->drawableProperties()),
                             drawable->pixelWidth(), drawable->pixelHeight());
    attachments_.push_back({renderbuffer, LMRef<EAGLLayer>(drawable)});
    return true;
}

bool EAGLContext::presentRenderbuffer(GLenum target)
{
    if (target != GL_RENDERBUFFER_OES || !isCurrent())
        return false;
    const GLuint renderbuffer = boundRenderbuffer();
    Attachment* attachment = attachmentFor(renderbuffer);
    if (!attachment)
        return false;
    // The frame takes the renderbuffer's storage size, not the layer's current size.
    readRenderbuffer(renderbuffer);
    attachment->layer->present(frame_);
    return true;
}

void EAGLContext::readRenderbuffer(GLuint renderbuffer)
{
    GLint width = 0;
    GLint height = 0;
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    frame_.resize(width, height);
    // A zero-sized renderbuffer is not read, and the empty frame is still presented.
    if (frame_.empty())
        return;

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    if (readFramebuffer_ == 0)
        glGenFramebuffersOES(1, &readFramebuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, readFramebuffer_);
    // Attached every time: a renderbuffer name may have been deleted and made again since.
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
    // glReadPixels starts at the lower-left corner, so rows come bottom row first, as presentFrame
    // expects.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame_.pixels.data());
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
}
