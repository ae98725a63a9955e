#pragma once
// The framework's screens come from storyboards in its resource folder, by name.

#include "QVExport.h"

#include "LMObject.h"

class ViewController;

// A new screen of scene `scene` in the framework's storyboard `storyboard`; null (logged) when the
// framework's resources, the file or the scene are missing.
QV_EXPORT LMRef<ViewController> instantiateFrameworkScene(const char* storyboard, const char* scene);

// Presents that scene, animated, on `presenter`; false (logged) when there is no presenter or
// no scene.
QV_EXPORT bool presentFrameworkScene(const char* storyboard, const char* scene, ViewController* presenter);
