#include "LayoutFile.h"

LMRef<View> LayoutFile::loadView(const std::string& name, const LayoutBindings&, std::string* error)
{
    if (error)
        *error = "no layout \"" + name + "\"";
    return nullptr;
}
