#pragma once
// The interface's short sounds (clicks, swipes, the scribble at start). The windowed program
// opens the sound device on a worker while its first frames draw; a sound asked for before the
// device is ready is left out rather than holding the main thread until it is.

// Plays the bundle's sound file `name` through the sound facade; opens the device first when no
// worker is opening it (the headless run opens it only here).
void playInterfaceSound(const char* name);
