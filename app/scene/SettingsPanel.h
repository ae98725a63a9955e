#pragma once
// One effect settings panel, made from its layout file ("settings", "settings2" .. "settings7")
// with the file's outlets bound: the sliders of its effect, the split-screen switch and the
// info button. A file names only the outlets its panel has; the others stay null.

#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/View.h"

#include <array>
#include <string>

class SettingsPanel : public LMObject {
public:
    // Null, with the loader's reason logged, when the file cannot be loaded.
    static LMRef<SettingsPanel> panelNamed(const std::string& layoutName);

    View* view() const { return view_.get(); }
    // The slider of that outlet name ("strength", "blurRadius", "blurStrength", "threshVal",
    // "blurVal", "opacityVal", "outlineDarkness"); null when the panel has none.
    Slider* slider(const std::string& outlet) const;
    // The "blurStrength" slider's value (the other-pencil panel's); 0 on a panel without it.
    float getBlurStrengthVal() const;
    Switch* splitScreen() const { return splitScreen_.get(); }
    Button* infoButton() const { return infoButton_.get(); }
    void setInfoButton(Button* button) { infoButton_ = LMRef<Button>(button); }

private:
    SettingsPanel() = default;
    bool load(const std::string& layoutName);

    static constexpr std::array<const char*, 7> kSliderOutlets = {
        "strength", "blurRadius", "blurStrength", "threshVal", "blurVal", "opacityVal", "outlineDarkness"};

    LMRef<View> view_;
    std::array<LMRef<Slider>, kSliderOutlets.size()> sliders_;
    LMRef<Switch> splitScreen_;
    LMRef<Button> infoButton_;
    // The first panel's rows, which its own screen slides in turn.
    std::array<LMRef<View>, 5> rows_;
};
