#pragma once
// The framework's screens come from storyboards in its own resource folder; each screen class
// registers its name with the layout class registry when the library loads.

#include "QVExport.h"

#include "LMObject.h"
#include "ui/LayoutClassRegistry.h"

#include <string>

class ViewController;

// A new controller for scene `identifier` of the framework's storyboard `storyboard`; null, with
// the reason logged, when the framework's resources, the file or the scene are missing.
QV_EXPORT LMRef<ViewController> instantiateFrameworkScene(const std::string& storyboard, const std::string& identifier);

// Presents that scene, animated, on `presenter`; false (logged) when there is no presenter or
// no scene.
QV_EXPORT bool presentFrameworkScene(const std::string& storyboard, const std::string& identifier,
                                     ViewController* presenter);

// Registers `Screen` under `name` for storyboards; a namespace-scope constant calls it, so the
// class is known once the library is loaded.
template <class Screen>
bool registerFrameworkScreen(const char* name)
{
    LayoutClassRegistry::shared().registerControllerClass(name, [] { return LMRef<ViewController>(Screen::make()); });
    return true;
}
