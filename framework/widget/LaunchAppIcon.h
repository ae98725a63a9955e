#pragma once
// The icon of the maker's next app, which the widget and the side menu show.

#include "LMObject.h"
#include "image/Image.h"

#include <string>

// "icon_" + the launch-app setting + ".png".
std::string launchAppIconName();
// The icon from the framework's resources, else the downloaded one; null while its download
// runs ("MissingAppIconWasDownloaded" tells when to ask again).
LMRef<Image> launchAppIcon(const std::string& iconName);
