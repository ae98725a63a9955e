#pragma once
// The drawable a GL view's colour renderbuffer takes its storage from: its size (bounds times
// contents scale), its colour format and the display its frames are presented on.

#include "DisplayBackend.h"
#include "Geometry.h"
#include "LMObject.h"

#include <string>

// Colour format names of the drawable properties.
inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

struct EAGLDrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

class EAGLLayer : public LMObject {
public:
    static LMRef<EAGLLayer> create();

    // In points.
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    const Rect& bounds() const { return bounds_; }

    // Pixels per point of the backing storage.
    void setContentsScale(double scale) { contentsScale_ = scale; }
    double contentsScale() const { return contentsScale_; }

    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isOpaque() const { return opaque_; }

    void setDrawableProperties(const EAGLDrawableProperties& properties) { properties_ = properties; }
    const EAGLDrawableProperties& drawableProperties() const { return properties_; }

    // The display frames go to; none: presents are dropped.
    void setDisplay(LMRef<DisplayBackend> display) { display_ = std::move(display); }
    DisplayBackend* display() const { return display_.get(); }

    // The storage size a renderbuffer gets from this layer: bounds x contents scale, rounded.
    int pixelWidth() const;
    int pixelHeight() const;

    // Hands a frame read from the layer's renderbuffer to the display.
    void present(const FrameImage& frame) const;

private:
    EAGLLayer() = default;

    Rect bounds_;
    double contentsScale_ = 1;
    bool opaque_ = false;
    EAGLDrawableProperties properties_;
    LMRef<DisplayBackend> display_;
};
