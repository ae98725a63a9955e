/*
 * Builds a button from an image view and a centred title label that both fill it, and keeps its
 * values per state in maps. Every setter except the background image's refreshes the subviews from
 * the current state, and so does any change to enabled, selected or highlighted. A lookup falls
 * back from the exact state to the normal state.
 */
#include "Button.h"

LMRef<Button> Button::buttonWithType(ButtonType type)
{
    return lmInit(new Button, [&](Button& b) { return b.initWithType(type); });
}

bool Button::initWithType(ButtonType type)
{
    type_ = type;
    const bool symbol = type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
                        type == ButtonType::DetailDisclosure || type == ButtonType::ContactAdd;
    // Symbol types get a square frame kSymbolSize on a side, 22 by 22; the others start with a
    // zero size.
    if (!initWithFrame(symbol ? RectMake(0, 0, kSymbolSize, kSymbolSize) : RectZero))
        return false;
    imageView_ = ImageView::imageView();
    titleLabel_ = Label::label();
    titleLabel_->setTextAlignment(kTextAlignmentCenter);
    addSubview(imageView_.get());
    addSubview(titleLabel_.get());
    // Only the normal state gets a default title colour (white for custom buttons, a fixed colour
    // for the rest), and other states fall back to it.
    const Color titleColor = type == ButtonType::Custom ? Color::white() : ColorMake(0, 0.478, 1);
    titleColors_[kControlStateNormal] = titleColor;
    showCurrentState();
    return true;
}

// The exact state key wins, then the normal key. A highlighted, selected state (5) with only a
// normal title shows that title. The result is null when neither key is set.
template <class T>
const T* Button::lookUp(const std::map<ControlState, T>& values, ControlState state)
{
    if (auto found = values.find(state); found != values.end())
        return &found->second;
    if (auto found = values.find(kControlStateNormal); found != values.end())
        return &found->second;
    return nullptr;
}

void Button::setImage(Image* image, ControlState state)
{
    images_[state] = LMRef<Image>(image);
    showCurrentState();
}

Image* Button::imageForState(ControlState state) const
{
    const LMRef<Image>* image = lookUp(images_, state);
    return image ? image->get() : nullptr;
}

void Button::setBackgroundImage(Image* image, ControlState state)
{
    backgroundImages_[state] = LMRef<Image>(image);
}

Image* Button::backgroundImageForState(ControlState state) const
{
    const LMRef<Image>* image = lookUp(backgroundImages_, state);
    return image ? image->get() : nullptr;
}

void Button::setTitle(const std::string& title, ControlState state)
{
    titles_[state] = title;
    showCurrentState();
}

std::string Button::titleForState(ControlState state) const
{
    const std::string* title = lookUp(titles_, state);
    return title ? *title : std::string();
}

void Button::setTitleColor(const Color& color, ControlState state)
{
    titleColors_[state] = color;
    showCurrentState();
}

Color Button::titleColorForState(ControlState state) const
{
    const Color* color = lookUp(titleColors_, state);
    return color ? *color : Color::white();
}

void Button::stateDidChange()
{
    showCurrentState();
}

void Button::showCurrentState()
{
    // Until initWithType has made the subviews there is nothing to update, so earlier setters only
    // store their values.
    if (!imageView_)
        return;
    imageView_->setImage(currentImage());
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
}

void Button::layoutSubviews()
{
    const Rect inside{PointZero, bounds().size};
    imageView_->setFrame(inside);
    titleLabel_->setFrame(inside);
}

Size Button::sizeThatFits(const Size& size) const
{
    // An image wins over a title when both are set.
    if (Image* image = currentImage())
        return image->size();
    if (!currentTitle().empty())
        return titleLabel_->sizeThatFits(size);
    return View::sizeThatFits(size);
}
