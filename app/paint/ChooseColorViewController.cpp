/*
 * Builds the swatch panel from the layout "ChooseColor", binds outlets button0 to button14 and one
 * shared action. The action maps the sender's tag either to an RGB swatch sent to the scene or,
 * for kPickerTag, to opening the colour picker.
 */
#include "paint/ChooseColorViewController.h"

#include "scene/HelloWorld.h"

#include <string>

namespace {

// Thirteen RGB triples in 0..255, indexed by tag; tags 13 and 14 have no entry here.
constexpr std::array<std::array<float, 3>, 13> kSwatches{{
    {0, 86, 211},   {123, 32, 20},  {232, 217, 11}, {118, 240, 19}, {99, 99, 99},
    {75, 166, 229}, {241, 121, 48}, {254, 2, 210},  {241, 148, 198}, {140, 94, 252},
    {236, 70, 47},  {255, 255, 255}, {255, 248, 82},
}};

} // namespace

LMRef<ChooseColorViewController> ChooseColorViewController::controller()
{
    return lmInit(new ChooseColorViewController,
                  [](ChooseColorViewController& controller) { return controller.initWithLayoutName("ChooseColor"); });
}

void ChooseColorViewController::registerBindings(LayoutBindings& bindings)
{
    // Outlet names follow kSwatchCount: button0 through button14.
    for (size_t i = 0; i < buttons_.size(); ++i)
        bindings.outlet("button" + std::to_string(i), buttons_[i]);
    // A press with no sender is treated as tag 0, the first swatch.
    bindings.action("colorButtonPressed", [this](View* sender) { colorButtonPressed(sender ? sender->tag() : 0); });
}

Button* ChooseColorViewController::swatchButton(int64_t tag)
{
    // Loads the layout first, so the outlets are bound before one is read.
    view();
    if (tag < 0 || tag >= kSwatchCount)
        return nullptr;
    return buttons_[static_cast<size_t>(tag)].get();
}

std::optional<std::array<float, 3>> ChooseColorViewController::swatchColor(int64_t tag)
{
    // The picker tag is checked before the table, so 15 gives none rather than black.
    if (tag == kPickerTag)
        return std::nullopt;
    if (tag >= 0 && tag < static_cast<int64_t>(kSwatches.size()))
        return kSwatches[static_cast<size_t>(tag)];
    // Any other tag, negative ones included, gives black; tag 13 gives {0, 0, 0}.
    return std::array<float, 3>{0, 0, 0};
}

void ChooseColorViewController::colorButtonPressed(int64_t tag)
{
    if (!parent_)
        return;
    const std::optional<std::array<float, 3>> colour = swatchColor(tag);
    if (colour)
        parent_->setPaintButtonColorWithR((*colour)[0], (*colour)[1], (*colour)[2]);
    else
        parent_->showColorPickerView();
}
