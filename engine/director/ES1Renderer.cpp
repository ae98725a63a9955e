/*
 * Creates and manages the OpenGL ES 1.1 context and framebuffer objects behind EAGLView.
 * initWithDepthFormat makes the context current, creates the default framebuffer with its colour
 * renderbuffer, and decides whether multisampling is used. None of these buffers gets storage
 * until resizeFromLayer, which the view calls at each layout. That call sizes colour storage from
 * the layer, rebuilds the multisample colour buffer and the depth buffer at the read-back size,
 * and leaves bound the framebuffer the engine draws into. The destructor deletes every GL name
 * inside the renderer's own context and then restores the context that was current before.
 */
#include "director/ES1Renderer.h"

#include "director/LMConfiguration.h"
#include "nodes/lmClassName.h"

#include "Log.h"

#include <algorithm>

LMRef<ES1Renderer> ES1Renderer::create(GLenum depthFormat, GLenum pixelFormat, EAGLSharegroup* sharegroup,
                                       bool multiSampling, uint32_t requestedSamples)
{
    return lmInit(new ES1Renderer, [&](ES1Renderer& renderer) {
        return renderer.initWithDepthFormat(depthFormat, pixelFormat, sharegroup, multiSampling, requestedSamples);
    });
}

bool ES1Renderer::initWithDepthFormat(GLenum depthFormat, GLenum pixelFormat, EAGLSharegroup* sharegroup,
                                      bool multiSampling, uint32_t requestedSamples)
{
    context_ = EAGLContext::create(sharegroup);
    // Every name below is created in the current context, so creation fails if this context cannot
    // be made current.
    if (!context_ || !EAGLContext::setCurrentContext(context_.get()))
        return false;

    glGenFramebuffersOES(1, &defaultFramebuffer_);
    LMAssert(defaultFramebuffer_, "Can't create default frame buffer");
    glGenRenderbuffersOES(1, &colorRenderbuffer_);
    LMAssert(colorRenderbuffer_, "Can't create default render buffer");
    // Leaves the default framebuffer and the colour renderbuffer bound; EAGLView's setup then
    // gives this renderbuffer its storage.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colorRenderbuffer_);

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    if (multiSampling) {
        const auto maxSamples = static_cast<uint32_t>(LMConfiguration::queryMaxSamples());
        // The count is clamped to the implementation's maximum; for example, 4 requested with a
        // maximum of 2 uses 2.
        samplesToUse_ = std::min(maxSamples, requestedSamples);
        // An implementation without multisampling reports 0: render single-sampled instead.
        multiSampling_ = samplesToUse_ > 0;
    }
    // Only the multisample framebuffer is made here. Its colour buffer needs the backing size, so
    // resizeMultisampleBuffer makes it at each resize.
    if (multiSampling_) {
        glGenFramebuffersOES(1, &msaaFramebuffer_);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
    }
    lmCheckGLError("ES1Renderer initWithDepthFormat");
    return true;
}

ES1Renderer::~ES1Renderer()
{
    if (!context_)
        return;
    // Names belong to the renderer's context: delete them there, then put the caller's back.
    EAGLContext* previous = EAGLContext::currentContext();
    // Holds the previous context while this renderer's context is current, so that it can be
    // restored at the end.
    LMRef<EAGLContext> keepPrevious(previous);
    if (previous != context_.get())
        EAGLContext::setCurrentContext(context_.get());
    const auto deleteFramebuffer = [](GLuint& name) {
        if (name)
            glDeleteFramebuffersOES(1, &name);
        // Zeroing the name makes each delete a no-op if it runs again.
        name = 0;
    };
    const auto deleteRenderbuffer = [](GLuint& name) {
        if (name)
            glDeleteRenderbuffersOES(1, &name);
        name = 0;
    };
    deleteFramebuffer(defaultFramebuffer_);
    deleteRenderbuffer(colorRenderbuffer_);
    deleteRenderbuffer(depthBuffer_);
    deleteRenderbuffer(msaaColorbuffer_);
    deleteFramebuffer(msaaFramebuffer_);
    // When the renderer's own context was current, no context is left current, rather than the one
    // whose buffers were just deleted.
    EAGLContext::setCurrentContext(previous == context_.get() ? nullptr : previous);
}

bool ES1Renderer::resizeFromLayer(EAGLLayer* layer)
{
    // renderbufferStorage acts on the bound renderbuffer, so the colour renderbuffer is bound
    // first.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
    // The sizes are read back from GL, so they are the pixel sizes the storage actually received;
    // the other buffers are sized from them.
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth_);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight_);

    // A failed multisample buffer stops the resize before any depth storage is made.
    if (multiSampling_ && !resizeMultisampleBuffer())
        return false;
    // A depthFormat_ of 0 means no depth buffer.
    if (depthFormat_)
        resizeDepthBuffer();

    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        lmLog("Failed to make complete framebuffer object 0x%X", glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
        return false;
    }
    // Frames are drawn into the multisample buffer and resolved at present: the frame a layout
    // draws right after this would otherwise be overwritten by that resolve.
    if (multiSampling_)
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
    lmCheckGLError("ES1Renderer resizeFromLayer");
    return true;
}

bool ES1Renderer::resizeMultisampleBuffer()
{
    // The multisample colour buffer is deleted and made again at each resize, rather than having
    // its storage redone.
    if (msaaColorbuffer_) {
        glDeleteRenderbuffersOES(1, &msaaColorbuffer_);
        msaaColorbuffer_ = 0;
    }
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
    glGenRenderbuffersOES(1, &msaaColorbuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, msaaColorbuffer_);
    glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samplesToUse_, pixelFormat_, backingWidth_, backingHeight_);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, msaaColorbuffer_);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        lmLog("Failed to make complete framebuffer object 0x%X", glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
        return false;
    }
    return true;
}

void ES1Renderer::resizeDepthBuffer()
{
    // The depth renderbuffer is created once and only given new storage on later resizes.
    if (!depthBuffer_)
        glGenRenderbuffersOES(1, &depthBuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
    if (multiSampling_)
        glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samplesToUse_, depthFormat_, backingWidth_, backingHeight_);
    else
        glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat_, backingWidth_, backingHeight_);
    // The depth buffer belongs to the framebuffer the engine draws into, whatever was bound before.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, multiSampling_ ? msaaFramebuffer_ : defaultFramebuffer_);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depthBuffer_);
    // Leaves the colour renderbuffer bound, as the rest of the resize expects.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
}

std::string ES1Renderer::description() const
{
    // Prints the address as eight hex digits followed by the backing size, for example "size =
    // 640x960".
    return lmFormat("<%s = %08X | size = %ix%i>", lmClassName(*this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), backingWidth_, backingHeight_);
}
