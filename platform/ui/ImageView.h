#pragma once
// A view that shows an image (or its highlighted image while highlighted), fitted to its bounds by
// its content mode. Takes no touches unless told to, as on the phone.

#include "View.h"
#include "image/Image.h"

class ImageView : public View {
public:
    static LMRef<ImageView> imageView();
    // Sized to the image: frame (0, 0, image size).
    static LMRef<ImageView> imageViewWithImage(Image* image);
    static LMRef<ImageView> imageViewWithFrame(const Rect& frame);

    Image* image() const { return image_.get(); }
    void setImage(Image* image) { image_ = LMRef<Image>(image); }
    Image* highlightedImage() const { return highlightedImage_.get(); }
    void setHighlightedImage(Image* image) { highlightedImage_ = LMRef<Image>(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // What a renderer shows: the highlighted image while highlighted and set, else the image.
    Image* displayedImage() const;

    Size sizeThatFits(const Size& size) const override;

    ViewKind viewKind() const override { return ViewKind::ImageView; }

protected:
    ImageView() = default;
    bool initWithFrame(const Rect& frame) override;

private:
    LMRef<Image> image_;
    LMRef<Image> highlightedImage_;
    bool highlighted_ = false;
};
