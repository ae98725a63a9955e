#pragma once
// What nodes ask of the director, which is built on top of them. The director installs its
// point conversions here when it is created (and the content scale factor lives in
// files/lmContentScale.h, which the director also sets). Until a conversion is installed it
// answers (0, 0), as a director without a view does.

#include "Geometry.h"

#include <functional>

struct LMDirectorHooks {
    // A point in the GL view's own coordinates (origin top-left, y down) to GL points.
    std::function<Point(Point uiPoint)> convertToGL;
    // GL points back to the view's coordinates.
    std::function<Point(Point glPoint)> convertToUI;
};

// The process's hooks; the director assigns the members.
LMDirectorHooks& lmDirectorHooks();

Point lmDirectorConvertToGL(Point uiPoint);
Point lmDirectorConvertToUI(Point glPoint);
