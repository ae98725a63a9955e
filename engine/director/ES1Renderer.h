#pragma once
// The GL view's renderer: its OpenGL ES 1.1 context and the framebuffers the engine draws into
// (a default framebuffer with a colour renderbuffer, an optional depth renderbuffer and, where
// the implementation supports it, a multisample framebuffer).

#include "window/EAGLContext.h"

#include "Geometry.h"
#include "LMObject.h"
#include "gl/GLES.h"

#include <cstdint>
#include <string>

class ES1Renderer : public LMObject {
public:
    // Null when no context can be made or made current. A multisample request is dropped when
    // the implementation supports none.
    static LMRef<ES1Renderer> create(GLenum depthFormat, GLenum pixelFormat, EAGLSharegroup* sharegroup,
                                     bool multiSampling, uint32_t requestedSamples);

    // Gives the colour renderbuffer the layer's storage and sizes the other buffers to match.
    // False when a framebuffer is not complete.
    bool resizeFromLayer(EAGLLayer* layer);

    // In pixels, as read back from the colour renderbuffer.
    Size backingSize() const { return SizeMake(backingWidth_, backingHeight_); }
    GLuint colorRenderBuffer() const { return colorRenderbuffer_; }
    GLuint defaultFrameBuffer() const { return defaultFramebuffer_; }
    GLuint msaaFrameBuffer() const { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() const { return msaaColorbuffer_; }
    GLuint depthBuffer() const { return depthBuffer_; }
    bool multiSampling() const { return multiSampling_; }
    uint32_t samplesToUse() const { return samplesToUse_; }
    GLenum depthFormat() const { return depthFormat_; }
    GLenum pixelFormat() const { return pixelFormat_; }
    EAGLContext* context() const { return context_.get(); }

    std::string description() const override;

protected:
    ES1Renderer() = default;
    ~ES1Renderer() override;
    virtual bool initWithDepthFormat(GLenum depthFormat, GLenum pixelFormat, EAGLSharegroup* sharegroup,
                                     bool multiSampling, uint32_t requestedSamples);

private:
    bool resizeMultisampleBuffer();
    void resizeDepthBuffer();

    int32_t backingWidth_ = 0;
    int32_t backingHeight_ = 0;
    uint32_t samplesToUse_ = 0;
    bool multiSampling_ = false;
    GLenum depthFormat_ = 0;
    GLenum pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    LMRef<EAGLContext> context_;
};
