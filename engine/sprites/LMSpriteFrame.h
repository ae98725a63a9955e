#pragma once
// A named piece of a texture as a sprite sheet stores it: the rectangle (possibly turned 90°),
// and where the trimmed picture sits inside the untrimmed one. Point and pixel rectangles are
// kept consistent through the content scale factor.

#include "LMObject.h"
#include "Geometry.h"

#include <string>

class LMTexture2D;

class LMSpriteFrame : public LMObject {
public:
    // `rect` in points; not rotated, no offset, untrimmed size = the rectangle's size.
    static LMRef<LMSpriteFrame> frameWithTexture(LMTexture2D* texture, Rect rect);
    // Everything in pixels.
    static LMRef<LMSpriteFrame> frameWithTexture(LMTexture2D* texture, Rect rectInPixels, bool rotated, Point offset,
                                                 Size originalSize);
    virtual bool initWithTexture(LMTexture2D* texture, Rect rect);
    virtual bool initWithTexture(LMTexture2D* texture, Rect rectInPixels, bool rotated, Point offset,
                                 Size originalSize);

    Rect rect() const { return rect_; }
    void setRect(Rect rect);
    Rect rectInPixels() const { return rectInPixels_; }
    void setRectInPixels(Rect rectInPixels);
    bool rotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    Point offsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(Point offset) { offsetInPixels_ = offset; }
    Size originalSizeInPixels() const { return originalSizeInPixels_; }
    void setOriginalSizeInPixels(Size size) { originalSizeInPixels_ = size; }
    LMTexture2D* texture() const { return texture_.get(); }
    void setTexture(LMTexture2D* texture);

    // Same texture (shared), rectangle, rotation, offset and untrimmed size.
    LMRef<LMSpriteFrame> copy() const;

    std::string description() const override;

protected:
    LMSpriteFrame() = default;

private:
    Rect rect_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Point offsetInPixels_;
    Size originalSizeInPixels_;
    LMRef<LMTexture2D> texture_;
};
