#pragma once
// The program's road of one use where no display exists: the launched sketch scene takes the
// photo as a picked photo, the effect is reached with the next arrow and the paper chosen in the
// paper chooser, then the sketch is saved through the share sheet and its path printed.

#include "launch/LaunchOptions.h"

// Runs in the launched application, its GL view on a headless display. Prints the saved file's
// path on standard output and answers 0; on any failure prints why on standard error and
// answers 1 (2 for a request it refuses before starting).
int runHeadlessRoad(const LaunchOptions& options);
