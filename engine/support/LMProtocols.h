#pragma once
// The interfaces that nodes implement besides being nodes: colour and opacity, blending, a
// texture, a text and mirroring. Actions and menus reach a node through them without knowing
// its class.

#include "support/lmTypes.h"

#include "gl/GLES.h"
#include <string>

class LMTexture2D;

// A node with a colour and an opacity (sprites, colour layers, atlas nodes, menus).
class LMRGBAProtocol {
public:
    virtual ~LMRGBAProtocol() = default;

    virtual lmColor3B color() const = 0;
    virtual void setColor(lmColor3B color) = 0;
    // 0 transparent to 255 opaque.
    virtual GLubyte opacity() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // Optional: nodes whose colour is drawn multiplied by opacity / 255 (premultiplied textures).
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool doesOpacityModifyRGB() const { return false; }
};

// A node that draws with its own GL blend factors.
class LMBlendProtocol {
public:
    virtual ~LMBlendProtocol() = default;

    virtual lmBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(lmBlendFunc blendFunc) = 0;
};

// A node that draws one texture; the node retains it.
class LMTextureProtocol {
public:
    virtual ~LMTextureProtocol() = default;

    virtual LMTexture2D* texture() const = 0;
    virtual void setTexture(LMTexture2D* texture) = 0;
};

// A node that shows a text (the labels).
class LMLabelProtocol {
public:
    virtual ~LMLabelProtocol() = default;

    virtual std::string string() const = 0;
    virtual void setString(const std::string& text) = 0;
    // Optional: labels that take C strings directly.
    virtual void setCString(const char*) {}
};

// A node whose picture can be mirrored (sprites); the flip actions need it.
class LMFlipProtocol {
public:
    virtual ~LMFlipProtocol() = default;

    virtual void setFlipX(bool flip) = 0;
    virtual void setFlipY(bool flip) = 0;
};
