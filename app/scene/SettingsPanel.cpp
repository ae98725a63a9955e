/*
 * Loads a settings panel by binding its members to named outlets and then reading the layout file.
 * slider() looks names up in the same table used for binding, so it returns the member that the
 * loader filled. When loading fails, the loader's reason is logged and panelNamed gives null.
 */
#include "scene/SettingsPanel.h"

#include "ui/LayoutFile.h"

#include "Log.h"


LMRef<SettingsPanel> SettingsPanel::panelNamed(const std::string& layoutName)
{
    return lmInit(new SettingsPanel, [&](SettingsPanel& panel) { return panel.load(layoutName); });
}

bool SettingsPanel::load(const std::string& layoutName)
{
    LayoutBindings bindings;
    for (size_t i = 0; i < kSliderOutlets.size(); ++i)
        bindings.outlet(kSliderOutlets[i], sliders_[i]);
    bindings.outlet("splitScreen", splitScreen_);
    bindings.outlet("infoButton", infoButton_);
    for (size_t i = 0; i < rows_.size(); ++i)
        bindings.outlet("_view" + std::to_string(i + 1), rows_[i]);
    std::string error;
    view_ = LayoutFile::loadView(layoutName, bindings, &error);
    if (!view_)
        lmLog("Grafona: settings panel %s: %s", layoutName.c_str(), lmLoggable(error, kLoggedPathCharacters).c_str());
    return static_cast<bool>(view_);
}

Slider* SettingsPanel::slider(const std::string& outlet) const
{
    for (size_t i = 0; i < kSliderOutlets.size(); ++i) {
        if (outlet == kSliderOutlets[i])
            return sliders_[i].get();
    }
    return nullptr;
}

float SettingsPanel::getBlurStrengthVal() const
{
    const Slider* blurStrength = slider("blurStrength");
    return blurStrength ? blurStrength->value() : 0.0f;
}
