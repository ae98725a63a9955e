#pragma once
// A push button: per-state images, background images, titles and title colours, shown through its
// image view and title label. A state without its own value shows the normal state's.

#include "Control.h"
#include "ImageView.h"
#include "Label.h"

#include <map>
#include <string>

// The platform's numbering.
enum class ButtonType : int64_t {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5,
};

class Button : public Control {
public:
    // Info and disclosure buttons come sized to their symbol; the others with a zero frame.
    static LMRef<Button> buttonWithType(ButtonType type);
    ButtonType buttonType() const { return type_; }

    void setImage(Image* image, ControlState state);
    Image* imageForState(ControlState state) const;
    void setBackgroundImage(Image* image, ControlState state);
    Image* backgroundImageForState(ControlState state) const;
    void setTitle(const std::string& title, ControlState state);
    std::string titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;

    // The values of the current state.
    Image* currentImage() const { return imageForState(state()); }
    Image* currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }

    // Subviews that show the current image and title; they fill the button.
    ImageView* imageView() const { return imageView_.get(); }
    Label* titleLabel() const { return titleLabel_.get(); }

    // Renderer hints: darken the image while highlighted, dim it while disabled.
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts) { adjustsImageWhenDisabled_ = adjusts; }

    // Pressed by the Escape key while its screen is in front (see ViewController::escapeKeyPressed).
    bool isCancelButton() const { return cancelButton_; }
    void setCancelButton(bool cancels) { cancelButton_ = cancels; }

    void layoutSubviews() override;
    // The image's size, else the title's.
    Size sizeThatFits(const Size& size) const override;

    // The size of the info and disclosure symbols.
    static constexpr double kSymbolSize = 22;

    ViewKind viewKind() const override { return ViewKind::Button; }

protected:
    Button() = default;
    virtual bool initWithType(ButtonType type);
    void stateDidChange() override;

private:
    template <class T>
    static const T* lookUp(const std::map<ControlState, T>& values, ControlState state);
    void showCurrentState();

    ButtonType type_ = ButtonType::Custom;
    std::map<ControlState, LMRef<Image>> images_;
    std::map<ControlState, LMRef<Image>> backgroundImages_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    LMRef<ImageView> imageView_;
    LMRef<Label> titleLabel_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool cancelButton_ = false;
};
