#pragma once
// The host's window and the screen at its root: where the framework puts its tab and presents
// its screens. The host's key window is the window its application delegate keeps.

#include "QVExport.h"

class ViewController;
class Window;

// Null when the host shows no window yet.
QV_EXPORT Window* hostWindow();
// Null when there is no window or it has no root screen.
QV_EXPORT ViewController* hostRootViewController();
