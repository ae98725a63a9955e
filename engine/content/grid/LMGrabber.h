#pragma once
// Redirects drawing into a texture through a framebuffer object of its own.

#include "LMObject.h"
#include "gl/GLES.h"

#include <cstdint>

class LMTexture2D;

class LMGrabber : public LMObject {
public:
    static LMRef<LMGrabber> grabber();
    // Generates the framebuffer object.
    virtual bool init();

    // Attaches the texture as the colour buffer; a texture that cannot be attached fails
    // "Frame Grabber: Could not attach texture to framebuffer". The previous binding is kept.
    void grab(LMTexture2D* texture);
    // Drawing goes into the grabbed texture, cleared to transparent black (the clear colour
    // stays so afterwards).
    void beforeRender(LMTexture2D* texture);
    // Drawing goes to the framebuffer bound before beforeRender.
    void afterRender(LMTexture2D* texture);

    GLuint fbo() const { return fbo_; }

protected:
    LMGrabber() = default;
    ~LMGrabber() override;

private:
    void bindOwn();

    GLuint fbo_ = 0;
    int32_t oldFBO_ = 0;
};
