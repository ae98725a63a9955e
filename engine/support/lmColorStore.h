#pragma once
// The colour and opacity of a node that draws a texture which may carry premultiplied alpha: the
// colour the caller set, and the colour drawn (scaled by the opacity while the opacity modifies
// RGB). Shared by the sprite and the atlas node.

#include "lmTypes.h"

#include "foundation/VisibleChanges.h"

class lmColorStore {
public:
    // The caller's colour.
    lmColor3B color() const { return opacityModifyRGB_ ? colorUnmodified_ : drawn_; }
    void setColor(lmColor3B color)
    {
        drawn_ = colorUnmodified_ = color;
        VisibleChanges::note();
        if (opacityModifyRGB_)
            drawn_ = {premultiplied(color.r), premultiplied(color.g), premultiplied(color.b)};
    }

    GLubyte opacity() const { return opacity_; }
    void setOpacity(GLubyte opacity)
    {
        opacity_ = opacity;
        VisibleChanges::note();
        if (opacityModifyRGB_)
            setColor(colorUnmodified_);
    }

    bool doesOpacityModifyRGB() const { return opacityModifyRGB_; }
    // Keeps the caller's colour.
    void setOpacityModifyRGB(bool modify)
    {
        const lmColor3B current = color();
        opacityModifyRGB_ = modify;
        setColor(current);
    }
    // Changes the flag alone: the colours stay as they were computed.
    void setOpacityModifyRGBFlag(bool modify) { opacityModifyRGB_ = modify; }

    // What the vertices or the GL colour take.
    lmColor4B drawnColor() const { return {drawn_.r, drawn_.g, drawn_.b, opacity_}; }

private:
    GLubyte premultiplied(GLubyte component) const { return static_cast<GLubyte>(component * opacity_ / 255); }

    GLubyte opacity_ = 255;
    lmColor3B drawn_{255, 255, 255};
    lmColor3B colorUnmodified_{255, 255, 255};
    bool opacityModifyRGB_ = true;
};
