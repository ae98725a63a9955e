#pragma once
// Images by resource name, as screens and layout files ask for them: "name.png" or "name" (".png"
// is then assumed) in a bundle's root or its "images" folder. Decoded once per bundle and name
// and kept for the process. Main thread.

#include "foundation/Bundle.h"
#include "image/Image.h"

#include <string>

// Null when the bundle has no such image or it cannot be decoded (one log line from the decoder).
LMRef<Image> imageNamed(const std::string& name, const Bundle& bundle = Bundle::mainBundle());
// Forgets the decoded images (tests that swap bundles).
void purgeImagesNamed();
