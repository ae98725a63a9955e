// PVR headers and level tables from arbitrary bytes: unpacking must reject or describe levels
// that lie inside the data.
#include "textures/LMTexturePVR.h"

#include <cstdint>
#include <cstdlib>

namespace {

class FuzzedPVR : public LMTexturePVR {
public:
    static LMRef<FuzzedPVR> make() { return LMRef<FuzzedPVR>::adopt(new FuzzedPVR); }
};

void check(const uint8_t* data, size_t size, const LMTextureSupport& support)
{
    LMRef<FuzzedPVR> pvr = FuzzedPVR::make();
    if (!pvr->unpackPVRData(data, size, support))
        return;
    for (int level = 0; level < pvr->numberOfMipmaps(); ++level) {
        const LMTexturePVR::Mipmap& mipmap = pvr->mipmap(level);
        // Each level must start at or after the end of the header and end no later than the last
        // input byte; an empty level that sits exactly at the end of the input still passes.
        if (mipmap.address < data + LMTexturePVR::kHeaderLength || mipmap.address + mipmap.len > data + size)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes are unpacked twice, first with only the 4096 size cap and then with PVRTC,
    // non-power-of-two and BGRA8888 support on, so that checks depending on what the device
    // supports are run both ways.
    check(data, size, LMTextureSupport{.maxTextureSize = 4096});
    check(data, size, LMTextureSupport{.maxTextureSize = 4096, .supportsPVRTC = true, .supportsNPOT = true,
                                       .supportsBGRA8888 = true});
    return 0;
}
