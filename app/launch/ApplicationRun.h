#pragma once
// The program from its options to its exit status: the device class and pictures folder take
// effect, the application delegate launches, and the program runs in a window until it is
// closed, or headless: the headless road when the options carry one, else for one second.

#include "launch/LaunchOptions.h"

class grafonaAppDelegate;
class SDLDisplay;

int runApplication(const LaunchOptions& options);

// The program's window for the launched application: the device's screen, magnified as far as
// the display allows, showing the delegate's window with its GL view. Null (logged) when no
// window opens.
LMRef<SDLDisplay> openApplicationWindow(grafonaAppDelegate& delegate);

// The device class and the photo library's folder of the options take effect.
void applyLaunchOptions(const LaunchOptions& options);

// Whether the program shows a window: asked for, or automatic with a display server named.
bool wantsWindow(DisplayMode mode, const char* display);
