#pragma once
// What the current GL context can do with textures: the limits texture creation and the PVR
// reader check before they upload.

#include <cstdint>

struct LMTextureSupport {
    int32_t maxTextureSize = 0;
    bool supportsPVRTC = false;
    bool supportsNPOT = false;
    bool supportsBGRA8888 = false;
};

// Asks the GL context current on this thread. The extension flags follow the device names
// exactly; other vendors' equivalents do not count.
LMTextureSupport lmCurrentTextureSupport();
