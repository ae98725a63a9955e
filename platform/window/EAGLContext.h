#pragma once
// The platform's OpenGL ES 1.1 rendering context for GL views: a share group, the current
// context of each thread, renderbuffer storage taken from a layer, and present.

#include "EAGLLayer.h"
#include "FrameImage.h"
#include "LMObject.h"
#include "gl/GLContext.h"
#include "gl/GLES.h"

#include <utility>
#include <vector>

// Contexts made in one share group see the same textures and buffers (the texture cache's
// loader thread draws into the view's group).
class EAGLSharegroup : public LMObject {
public:
    // The first context of the group, which later contexts share with; null until one exists.
    const GLContext* root() const { return root_.get(); }

private:
    friend class EAGLContext;
    EAGLSharegroup() = default;

    LMRef<GLContext> root_;
};

class EAGLContext : public LMObject {
public:
    // A new ES 1.1 context in the given share group, or in a new group when none is given.
    // Null (with a log line) when no context can be had.
    static LMRef<EAGLContext> create(EAGLSharegroup* sharegroup = nullptr);

    // Makes the context current on the calling thread (null: none); the thread retains it.
    static bool setCurrentContext(EAGLContext* context);
    // The calling thread's current context; null when another GL context was made current since.
    static EAGLContext* currentContext();

    EAGLSharegroup* sharegroup() const { return sharegroup_.get(); }
    const GLContext& glContext() const { return *context_; }

    // Gives the bound renderbuffer storage of the drawable's pixel size and colour format and
    // remembers the drawable as the place where that renderbuffer is presented. The context must
    // be current. A null drawable detaches the renderbuffer (zero storage).
    bool renderbufferStorage(GLenum target, EAGLLayer* drawable);

    // Shows the bound renderbuffer's content on its drawable's display. False when the bound
    // renderbuffer has no drawable or the context is not current.
    bool presentRenderbuffer(GLenum target);

private:
    EAGLContext() = default;
    ~EAGLContext() override;

    struct Attachment {
        GLuint renderbuffer = 0;
        LMRef<EAGLLayer> layer;
    };

    bool isCurrent() const;
    static GLuint boundRenderbuffer();
    Attachment* attachmentFor(GLuint renderbuffer);
    void readRenderbuffer(GLuint renderbuffer);

    LMRef<GLContext> context_;
    LMRef<EAGLSharegroup> sharegroup_;
    std::vector<Attachment> attachments_;
    // Private framebuffer that reads a renderbuffer back without touching the caller's bindings.
    GLuint readFramebuffer_ = 0;
    FrameImage frame_;
};
