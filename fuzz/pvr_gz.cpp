// ".pvr.gz" texture files from arbitrary bytes (a gzip stream of a PVR file, or the file as it
// is): loading either fails or makes a GL texture of a size the header allows.
#include "FuzzSupport.h"

#include "files/ZipUtils.h"
#include "textures/LMTexturePVR.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    fuzz::makeGLContextCurrent();
    // A lower cap finds the same faults as the real one, faster.
    static const bool capped = (lmSetMaxInflatedLength(size_t{16} << 20), true);
    (void)capped;
    static const std::string path = fuzz::scratchPath("texture.pvr.gz");
    fuzz::writeFile(path, data, size);
    LMRef<LMTexturePVR> texture = LMTexturePVR::pvrTextureWithContentsOfFile(path);
    if (texture && (texture->name() == 0 || texture->width() == 0 || texture->height() == 0))
        std::abort();
    return 0;
}
