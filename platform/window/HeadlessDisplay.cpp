/*
 * Stores the canvas size at creation; each present copies the frame into one reused image and
 * counts it.
 */
#include "HeadlessDisplay.h"

#include <algorithm>

LMRef<HeadlessDisplay> HeadlessDisplay::create(Size canvasSize)
{
    LMRef<HeadlessDisplay> display = LMRef<HeadlessDisplay>::adopt(new HeadlessDisplay);
    display->canvasSize_ = canvasSize;
    return display;
}

void HeadlessDisplay::presentFrame(const FrameImage& frame)
{
    lastFrame_.resize(frame.width, frame.height);
    std::copy(frame.pixels.begin(), frame.pixels.end(), lastFrame_.pixels.begin());
    ++presentCount_;
}
