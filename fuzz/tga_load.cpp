// TGA pictures from arbitrary bytes: a loaded picture holds exactly width x height pixels of its
// depth, no more than the image readers' pixel cap, and a refused one says why without reading
// past the input.
#include "FuzzSupport.h"

#include "content/tilemap/lmTGA.h"
#include "image/Image.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    const std::unique_ptr<sImageTGA> image = lmTGALoadFromBuffer(data, size);
    if (image->status != lmTGAStatusOK)
        return 0;
    const size_t expected = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) *
                            image->bytesPerPixel();
    if (image->imageData.size() != expected || image->flipped != 0)
        std::abort();
    if (static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) > kImageMaxDecodePixels)
        fuzz::fail("more pixels than the cap");
    return 0;
}
