/*
 * Keeps the current page inside the page count, and turns a tap released inside the control into a
 * one-page step that sends value-changed only when the page moved.
 */
#include "PageControl.h"

#include <algorithm>

LMRef<PageControl> PageControl::pageControlWithFrame(const Rect& frame)
{
    return lmInit(new PageControl, [&](PageControl& p) { return p.initWithFrame(frame); });
}

void PageControl::setNumberOfPages(int64_t pages)
{
    numberOfPages_ = std::max<int64_t>(0, pages);
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int64_t page)
{
    currentPage_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, numberOfPages_ - 1));
}

void PageControl::endTracking(const Point& location, bool inside)
{
    if (!inside)
        return;
    const int64_t old = currentPage_;
    // At page 0 a left-half tap asks for page −1, which clamps back to 0, so no event follows.
    setCurrentPage(location.x < RectGetMidX(bounds()) ? currentPage_ - 1 : currentPage_ + 1);
    if (currentPage_ != old)
        sendActionsForControlEvents(kControlEventValueChanged);
}
