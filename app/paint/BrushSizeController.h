#pragma once
// The brush-size panel: the brush-size and paint-strength sliders and the "Clear All" and
// "Center Image" buttons. The scene binds the sliders to its own handlers at start-up; the two
// buttons go to the scene through this panel. Made from the layout "BrushSize"; the scene is not
// retained (it owns the panel).

#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/ViewController.h"

class HelloWorld;

class BrushSizeController : public ViewController {
public:
    static LMRef<BrushSizeController> controller();

    Slider* sizeSlider() { return loaded(sizeSlider_); }
    Slider* paintStrengthSlider() { return loaded(paintStrengthSlider_); }
    Button* clearAllButton() { return loaded(clearAllButton_); }
    Button* centerImageButton() { return loaded(centerImageButton_); }
    HelloWorld* parent() const { return parent_; }
    void setParent(HelloWorld* parent) { parent_ = parent; }

    // The scene's "Clear All" and "Center Image".
    void clearAllButtonPressed();
    void centerImageButtonPressed();

    // A lift on the panel stays on the panel: the canvas must not take it as the end of a pan.
    void touchesEnded(const ViewTouchSet& touches) override;

    void registerBindings(LayoutBindings& bindings) override;

protected:
    BrushSizeController() = default;

private:
    // The outlet, once the layout has been loaded.
    template <class T>
    T* loaded(const LMRef<T>& outlet)
    {
        view();
        return outlet.get();
    }

    LMRef<Slider> sizeSlider_, paintStrengthSlider_;
    LMRef<Button> clearAllButton_, centerImageButton_;
    HelloWorld* parent_ = nullptr;
};
