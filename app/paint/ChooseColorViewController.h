#pragma once
// The swatch panel: fifteen preset colours for bucket 2 (tags 0..14) and a button (tag 15) that
// opens the full colour picker instead. Made from the layout "ChooseColor"; the scene is not
// retained (it owns the panel).

#include "ui/Button.h"
#include "ui/ViewController.h"

#include <array>
#include <optional>

class HelloWorld;

class ChooseColorViewController : public ViewController {
public:
    static LMRef<ChooseColorViewController> controller();

    HelloWorld* parent() const { return parent_; }
    void setParent(HelloWorld* parent) { parent_ = parent; }

    // The action of every swatch and of the picker button, by the sender's tag.
    void colorButtonPressed(int64_t tag);

    // Red, green and blue 0..255 of a swatch; none for the picker button. Tags without a swatch
    // of their own (13, 14 and above 15) are black.
    static std::optional<std::array<float, 3>> swatchColor(int64_t tag);

    // The swatch button of tag 0..14.
    Button* swatchButton(int64_t tag);

    void registerBindings(LayoutBindings& bindings) override;

    static constexpr int64_t kSwatchCount = 15;
    static constexpr int64_t kPickerTag = 15;

protected:
    ChooseColorViewController() = default;

private:
    std::array<LMRef<Button>, kSwatchCount> buttons_;
    HelloWorld* parent_ = nullptr;
};
