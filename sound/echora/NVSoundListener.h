#pragma once
// The ear of the second sound manager: a point in the plane of the screen that sounds are heard
// from, mirrored into the OpenAL listener.

#include "LMObject.h"
#include "Geometry.h"

// OpenAL coordinates of a screen point under the director's device orientation: in portrait the
// point itself; in landscape the point relative to the centre of a 480 x 320 screen, y upwards.
struct NVALPosition {
    float x = 0;
    float y = 0;
    float z = 0;
};
NVALPosition nvOpenALPosition(Point point);

class NVSoundListener : public LMObject {
public:
    // At the middle of a 480 x 320 landscape screen, (240, 160).
    static LMRef<NVSoundListener> listener();
    static LMRef<NVSoundListener> listenerWithPosition(Point position);

    Point position() const { return position_; }
    void setPosition(Point position);
    // Stored; the OpenAL listener always faces (0, 1, 0) with (0, 0, 1) up, whatever the value.
    float orientation() const { return orientation_; }
    void setOrientation(float orientation);

protected:
    NVSoundListener() = default;
    virtual bool initWithPosition(Point position);

private:
    Point position_ = PointZero;
    float orientation_ = 0;
};
