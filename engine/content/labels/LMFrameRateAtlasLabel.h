#pragma once
// The director's frame-rate label: an atlas label of the figures in "fps_images.png" (16 × 24
// cells from the full stop on), which the bundle's font generator draws.

#include "content/labels/LMLabelAtlas.h"
#include "director/LMFrameRateLabel.h"

class LMFrameRateAtlasLabel : public LMFrameRateLabel {
public:
    // Null when the image cannot be loaded.
    static LMRef<LMFrameRateLabel> make();
    // Makes the director create its label with make(); the program calls it before the
    // director gets its view.
    static void install();

    void setString(const char* text) override { label_->setString(text); }
    void draw() override { label_->draw(); }

    LMLabelAtlas* label() const { return label_.get(); }

private:
    explicit LMFrameRateAtlasLabel(LMRef<LMLabelAtlas> label) : label_(std::move(label)) {}

    LMRef<LMLabelAtlas> label_;
};
