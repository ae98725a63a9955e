#pragma once
// The texture limits of the GL implementation that texture creation and the PVR reader check
// before they upload. A plain value, so that unpacking can be tried against any device.

#include <cstdint>

struct LMTextureSupport {
    int32_t maxTextureSize = 0;
    bool supportsPVRTC = false;
    bool supportsNPOT = false;
    bool supportsBGRA8888 = false;
};

// What the engine's configuration found (made on first use: a GL context must be current).
LMTextureSupport lmCurrentTextureSupport();
