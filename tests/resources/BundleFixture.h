#pragma once
// The generated bundle of this build, as the application reads it.

#include "foundation/Bundle.h"
#include "image/Image.h"

#include <string>

inline const Bundle& builtBundle()
{
    static const Bundle bundle = *Bundle::bundleWithPath(GRAFONA_BUNDLE_DIR);
    return bundle;
}

// An image of the bundle by file name ("gf1_btn_cog.png"); null when missing.
inline LMRef<Image> bundleImage(const std::string& name)
{
    return Image::imageWithContentsOfFile(builtBundle().resourcePath() + "/images/" + name);
}
