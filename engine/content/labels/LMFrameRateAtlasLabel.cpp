/*
 * Builds the director's frame-rate label as an atlas label of "00.0" over a figure image, and
 * registers that builder with the director.
 */
#include "content/labels/LMFrameRateAtlasLabel.h"

#include "director/LMDirector.h"

LMRef<LMFrameRateLabel> LMFrameRateAtlasLabel::make()
{
    LMRef<LMLabelAtlas> label = LMLabelAtlas::labelWithString("00.0", "fps_images.png", 16, 24, '.');
    if (!label)
        return nullptr;
    return LMRef<LMFrameRateLabel>::adopt(new LMFrameRateAtlasLabel(std::move(label)));
}

void LMFrameRateAtlasLabel::install()
{
    LMDirector::setFrameRateLabelMaker(&make);
}
