/*
 * Factories for image views, which start with touches off and can take an image's size as their
 * frame. The fitting size is the plain image's size, not the highlighted image's.
 */
#include "ImageView.h"

LMRef<ImageView> ImageView::imageView()
{
    return imageViewWithFrame(RectZero);
}

LMRef<ImageView> ImageView::imageViewWithFrame(const Rect& frame)
{
    return lmInit(new ImageView, [&](ImageView& v) { return v.initWithFrame(frame); });
}

LMRef<ImageView> ImageView::imageViewWithImage(Image* image)
{
    auto view = imageViewWithFrame(image ? Rect{PointZero, image->size()} : RectZero);
    view->setImage(image);
    return view;
}

bool ImageView::initWithFrame(const Rect& frame)
{
    setUserInteractionEnabled(false);
    return View::initWithFrame(frame);
}

Image* ImageView::displayedImage() const
{
    // A highlighted view without a highlighted image shows the plain image.
    return highlighted_ && highlightedImage_ ? highlightedImage_.get() : image_.get();
}

Size ImageView::sizeThatFits(const Size& size) const
{
    return image_ ? image_->size() : View::sizeThatFits(size);
}
