#pragma once
// The desktop form of every touch gesture the program uses; the window (SDLDisplay) makes them.
//
// | touch gesture                                  | desktop form                                   |
// |------------------------------------------------|------------------------------------------------|
// | one finger: tap, drag, swipe, paint stroke,    | left button: click (a double click is a        |
// | the photo's pan in sketch mode                 | double tap), drag                              |
// | pinch on the engine's canvas (sketch mode      | wheel over the canvas: each notch is one move  |
// | scales the photo by 0.97 or 1.03 per move and  | of a two-finger pinch (up: fingers apart); the |
// | sketches it again when the fingers lift)       | fingers lift kWheelPinchLift after the last    |
// | pinch of a zoom scroll view (paint mode's zoom)| wheel over it: each notch zooms by             |
// |                                                | kWheelZoomStep about the pointer               |
// | two-finger pan of a zoomed scroll view         | right button drag over it                      |
// | one-finger scroll of a scroll view whose       | wheel over it: each notch scrolls              |
// | content is taller than it (a list, a grid)     | kWheelScrollStep points, within the content    |
// | fingers on a touch screen                      | the touch screen's own fingers                 |
//
// The right button pans because the left one already paints where the canvas is zoomed, and a
// two-button mouse and a touchpad both have a right button (not every one has a middle one).

// Zoom factor of one wheel notch over a zoom scroll view.
inline constexpr double kWheelZoomStep = 1.1;
// Points one wheel notch scrolls a scroll view that does not zoom.
inline constexpr double kWheelScrollStep = 40;
// The pinch the wheel makes on the canvas: its fingers start kWheelPinchSpan points apart,
// each notch moves one of them by kWheelPinchStep, and they lift this long after the last notch.
inline constexpr double kWheelPinchSpan = 160;
inline constexpr double kWheelPinchStep = 1.0 / 16;
inline constexpr double kWheelPinchLift = 0.3;
