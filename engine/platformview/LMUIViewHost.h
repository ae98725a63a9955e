#pragma once
// What the view wrapper needs to know about the application hosting the engine: the view that
// receives wrapped views, and the tablet facts that scale its height. The application installs
// one; tests install their own.

#include "Geometry.h"

class View;

class LMUIViewHost {
public:
    virtual ~LMUIViewHost() = default;

    // The root view controller's view: wrapped views become its subviews.
    virtual View* rootView() const = 0;
    virtual bool isTablet() const = 0;
    // Only the y component is used: it divides the root view's height on the tablet.
    virtual Point tabletScale() const = 0;

    // The host new wrappers take; not owned (the application's outlives every node).
    static LMUIViewHost* current() { return current_; }
    static void setCurrent(LMUIViewHost* host) { current_ = host; }

private:
    static inline LMUIViewHost* current_ = nullptr;
};
