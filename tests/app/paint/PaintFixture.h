#pragma once
// The sketch scene with its paint panels, for the panels' own behaviour: the palette, the swatch
// panel and the colour picker as the scene's set-up made them.

#include "../scene/SceneFixture.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const Color& c)
{
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

class PaintFixture : public SceneFixture {
protected:
    PaintViewController* palette() const { return layer_->paintViewController(); }
    ColorPickerViewController* pickerController() const { return layer_->colorPickerViewController(); }
    ColorPickerView* picker() const { return pickerController()->pickerView(); }

    // The start-up blue of buckets 1 and 2: 86/255 and 211/255 in single precision.
    static Color startBlue()
    {
        return {0, static_cast<double>(86.0f / 255.0f), static_cast<double>(211.0f / 255.0f), 1};
    }
};
