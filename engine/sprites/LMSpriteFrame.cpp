/*
 * Describes one sprite rectangle on a texture, keeping a point rectangle and a pixel rectangle in
 * step through lmContentScaleFactor. Each setter of one rectangle recomputes the other from it.
 */
#include "sprites/LMSpriteFrame.h"

#include "files/lmContentScale.h"
#include "nodes/lmClassName.h"
#include "textures/LMTexture2D.h"

#include "Log.h"

#include <cstdint>

namespace {

// Scales origin and size alike, so the rectangle keeps its shape.
Rect scaledRect(Rect rect, double factor)
{
    return RectMake(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
                    rect.size.height * factor);
}

} // namespace

LMRef<LMSpriteFrame> LMSpriteFrame::frameWithTexture(LMTexture2D* texture, Rect rect)
{
    return lmInit(new LMSpriteFrame, [&](LMSpriteFrame& f) { return f.initWithTexture(texture, rect); });
}

LMRef<LMSpriteFrame> LMSpriteFrame::frameWithTexture(LMTexture2D* texture, Rect rectInPixels, bool rotated,
                                                     Point offset, Size originalSize)
{
    return lmInit(new LMSpriteFrame, [&](LMSpriteFrame& f) {
        return f.initWithTexture(texture, rectInPixels, rotated, offset, originalSize);
    });
}

bool LMSpriteFrame::initWithTexture(LMTexture2D* texture, Rect rect)
{
    // With a factor of 2, the point rectangle (10,20,30,40) becomes (20,40,60,80), and the
    // untrimmed size becomes 60x80.
    const Rect inPixels = scaledRect(rect, lmContentScaleFactor);
    return initWithTexture(texture, inPixels, false, PointZero, inPixels.size);
}

bool LMSpriteFrame::initWithTexture(LMTexture2D* texture, Rect rectInPixels, bool rotated, Point offset,
                                    Size originalSize)
{
    setTexture(texture);
    setRectInPixels(rectInPixels);
    rotated_ = rotated;
    offsetInPixels_ = offset;
    originalSizeInPixels_ = originalSize;
    return true;
}

void LMSpriteFrame::setRect(Rect rect)
{
    rect_ = rect;
    rectInPixels_ = scaledRect(rect, lmContentScaleFactor);
}

void LMSpriteFrame::setRectInPixels(Rect rectInPixels)
{
    rectInPixels_ = rectInPixels;
    // Dividing by the factor undoes setRect's scaling, so both rectangles describe the same area
    // whichever setter ran last.
    rect_ = scaledRect(rectInPixels, 1 / lmContentScaleFactor);
}

void LMSpriteFrame::setTexture(LMTexture2D* texture)
{
    texture_ = LMRef<LMTexture2D>(texture);
}

LMRef<LMSpriteFrame> LMSpriteFrame::copy() const
{
    // The new frame gets the same texture pointer and the pixel values, so no rounding through
    // points happens.
    return frameWithTexture(texture_.get(), rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
}

std::string LMSpriteFrame::description() const
{
    return lmFormat("<%s = %08X | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)> rotated:%d",
                    lmClassName(*this).c_str(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                    texture_ ? static_cast<int>(texture_->name()) : 0, rect_.origin.x, rect_.origin.y,
                    rect_.size.width, rect_.size.height, rotated_ ? 1 : 0);
}
