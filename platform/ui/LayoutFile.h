#pragma once
// Screens described in data files (resources/layouts/<name>.json): the stand-in for interface files
// and storyboards.

#include "LayoutBindings.h"
#include "View.h"

#include <string>

class LayoutFile {
public:
    // Makes the view tree of the layout `name` and binds its outlets and actions to `owner`.
    // Null with the reason in `error` when the file is missing or malformed, or names something
    // that does not exist.
    static LMRef<View> loadView(const std::string& name, const LayoutBindings& owner, std::string* error);
};
