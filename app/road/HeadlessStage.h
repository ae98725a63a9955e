#pragma once
// The engine's director drawing into a headless display: what the road needs when no launch has
// set the director up. The launch's own set-up can stand in for it.

#include "director/EAGLView.h"

#include "window/HeadlessDisplay.h"

#include <optional>

struct HeadlessStage {
    LMRef<EAGLView> view;
    LMRef<HeadlessDisplay> display;
    // The stage made the director's view, so ending it is the stage's to do.
    bool ownsDirector = false;

    // Ends the director when the stage set it up.
    void tearDown();
};

// The director as a launch left it, or set up on a headless display of `canvas` points at 60
// frames per second; empty (with a log line) when no OpenGL ES context can be had.
std::optional<HeadlessStage> prepareHeadlessDirector(Size canvas);
