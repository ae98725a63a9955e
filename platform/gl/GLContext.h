#pragma once
// An OpenGL ES 1.1 context on surfaceless EGL (Mesa's software renderer works headless).
// It has no default framebuffer: whoever draws binds a framebuffer object first.

#include "LMObject.h"

// A context shares textures and buffers with the contexts made in its share group.
class GLContext : public LMObject {
public:
    // Null (with a log line) when EGL or an ES 1.1 context cannot be had.
    static LMRef<GLContext> create(const GLContext* shareWith = nullptr);

    // Makes this context current on the calling thread.
    bool makeCurrent() const;
    static void clearCurrent();
    // Whether any ES context is current on the calling thread.
    static bool hasCurrent();

    void* nativeContext() const { return context_; }

private:
    GLContext() = default;
    ~GLContext() override;

    void* context_ = nullptr;
};

// The software rasteriser starts a thread per core for every display it serves; for frames the
// size of a phone screen their hand-offs cost more than they save (measured: a windowed scene
// at 60 frames a second took a third more CPU time with 35 threads than with 3). Call before the
// first context is made; a value the user set in LP_NUM_THREADS is kept.
void preferSingleThreadedSoftwareRendering();
