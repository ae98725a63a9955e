#include "root/MyScrollView.h"

namespace {

// Centres a span shorter than the room; a longer one starts at 0.
double centredOrigin(double room, double span)
{
    return span < room ? (room - span) / 2 : 0;
}

} // namespace

LMRef<MyScrollView> MyScrollView::scrollViewWithFrame(const Rect& frame)
{
    return lmInit(new MyScrollView, [&](MyScrollView& s) { return s.initWithFrame(frame); });
}

void MyScrollView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!tileContainerView_)
        return;
    // Moved by its centre: the frame setter would take the zoomed size as the bounds.
    const Size size = tileContainerView_->frame().size;
    const Size room = bounds().size;
    const Point origin{centredOrigin(room.width, size.width), centredOrigin(room.height, size.height)};
    tileContainerView_->setCenter({origin.x + size.width / 2, origin.y + size.height / 2});
}
