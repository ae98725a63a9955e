#pragma once
// What the Twitter screens need from the scene that opens them: a picture of its canvas, and
// closing them (the scene's `dismissFb`, shared with the Facebook screen). Not retained.

#include "image/Image.h"

class TwitterScreenParent {
public:
    // Closes the screen and restarts the engine under it.
    virtual void dismissFb() = 0;
    // A fresh snapshot of the scene's render target; null when there is none.
    virtual LMRef<Image> targetSnapshot() = 0;

protected:
    ~TwitterScreenParent() = default;
};
