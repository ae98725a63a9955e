/*
 * Creates layers, works out their storage size from bounds and scale, and passes frames to the
 * display, dropping them when none is set.
 */
#include "EAGLLayer.h"

#include <cmath>

LMRef<EAGLLayer> EAGLLayer::create()
{
    return LMRef<EAGLLayer>::adopt(new EAGLLayer);
}

int EAGLLayer::pixelWidth() const
{
    // Example: 320 points at scale 2 give 640; 100.3 at 1.5 gives 150.45, rounded to 150.
    return static_cast<int>(std::lround(bounds_.size.width * contentsScale_));
}

int EAGLLayer::pixelHeight() const
{
    return static_cast<int>(std::lround(bounds_.size.height * contentsScale_));
}

void EAGLLayer::present(const FrameImage& frame) const
{
    if (display_)
        display_->presentFrame(frame);
}
