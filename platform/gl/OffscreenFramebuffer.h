#pragma once
// An RGBA8 framebuffer object in the current context, bound and with its viewport set from the
// moment it is made, for drawing without a window (tests, benchmarks).

#include "gl/GLES.h"

class OffscreenFramebuffer {
public:
    // Needs a current context; `isComplete()` tells whether the driver accepted it.
    OffscreenFramebuffer(int width, int height);
    // Deletes the buffers in the context that is current then, which must be the one it was made in.
    ~OffscreenFramebuffer();
    OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
    OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;

    bool isComplete() const { return complete_; }

private:
    GLuint framebuffer_ = 0;
    GLuint colorbuffer_ = 0;
    bool complete_ = false;
};
