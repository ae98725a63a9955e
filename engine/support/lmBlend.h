#pragma once
// The blending every draw starts from and leaves behind, and the one way a node departs from it.

#include "lmTypes.h"

// Premultiplied alpha: the director's setting and every node's default.
inline constexpr lmBlendFunc kLMBlendFuncDefault{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// For textures whose colours are not premultiplied.
inline constexpr lmBlendFunc kLMBlendFuncStraightAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

// Sets a node's own blending for the draw in its scope when it is not the default, and puts the
// default back at the scope's end.
class lmBlendScope {
public:
    explicit lmBlendScope(lmBlendFunc blend) : changed_(blend != kLMBlendFuncDefault)
    {
        if (changed_)
            glBlendFunc(blend.src, blend.dst);
    }
    ~lmBlendScope()
    {
        if (changed_)
            glBlendFunc(kLMBlendFuncDefault.src, kLMBlendFuncDefault.dst);
    }
    lmBlendScope(const lmBlendScope&) = delete;
    lmBlendScope& operator=(const lmBlendScope&) = delete;

private:
    bool changed_;
};
