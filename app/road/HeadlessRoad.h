#pragma once
// The program's road of one use where no display exists: the sketch scene runs headless on a
// photo, the sketch it shows is saved into the photo library and its path printed.

#include "Geometry.h"

#include <optional>
#include <string>

struct RoadRequest {
    std::string photoPath;         // empty: the bundled default photo
    std::optional<int> effect;     // 0..6, reached with the next arrow; none: effect 0
    std::optional<int> paper;      // 1..22, or -1 for the blank paper; none: the default paper
    std::string picturesFolder;    // empty: the photo library's own folder
    double timeoutSeconds = 60;    // for the sketch to show
};

// Prints the saved file's path on standard output and answers 0; on any failure prints why on
// standard error and answers 1 (2 for a request it refuses before starting).
int runHeadlessRoad(const RoadRequest& request);
