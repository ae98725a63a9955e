#pragma once
// A view controller without behaviour of its own that never rotates; the sketch scene keeps one.

#include "ui/ViewController.h"

class EmptyViewController : public ViewController {
public:
    static LMRef<EmptyViewController> emptyViewController();

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return false; }

protected:
    EmptyViewController() = default;
};
