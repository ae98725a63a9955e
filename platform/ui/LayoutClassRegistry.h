#pragma once
// The class names a layout file may use, with what makes an instance: the platform's views and
// controllers are there from the start; the application and the framework add their own classes
// (a custom view, a screen of a storyboard) before loading files that name them. Main thread.

#include "LMObject.h"

#include <functional>
#include <map>
#include <string>

class View;
class ViewController;

class LayoutClassRegistry : public LMObject {
public:
    using ViewFactory = std::function<LMRef<View>()>;
    using ControllerFactory = std::function<LMRef<ViewController>()>;

    // Made on first use; lives for the rest of the process.
    static LayoutClassRegistry& shared();

    // A later registration of a name replaces the earlier one.
    void registerViewClass(const std::string& name, ViewFactory factory);
    void registerControllerClass(const std::string& name, ControllerFactory factory);

    // For a static initialiser in the file of a screen class `T`: registers it under `name`,
    // made by `make`, and answers true.
    template <class T>
    static bool registerScreen(const std::string& name, LMRef<T> (*make)())
    {
        shared().registerControllerClass(name, [make] { return LMRef<ViewController>(make()); });
        return true;
    }

    // Null when the name is unknown.
    const ViewFactory* viewFactory(const std::string& name) const;
    const ControllerFactory* controllerFactory(const std::string& name) const;

private:
    LayoutClassRegistry();

    std::map<std::string, ViewFactory> views_;
    std::map<std::string, ControllerFactory> controllers_;
};
