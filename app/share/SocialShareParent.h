#pragma once
// What the sharing screens need from the scene that makes them: a picture of the canvas as it
// is now, and closing the screen that shows modally (the engine then runs again).

#include "image/Image.h"

class SocialShareParent {
public:
    // Null when the canvas cannot be read.
    virtual LMRef<Image> targetSnapshot() = 0;
    virtual void dismissFb() = 0;

protected:
    ~SocialShareParent() = default;
};
