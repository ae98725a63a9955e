// Feeds arbitrary bytes (JPEG seeds, some with EXIF blocks) to the image decoder, whole and at reduced size, and
// encodes what decodes, so that damaged files must fail cleanly and decoded pictures must be
// well formed.

#include "Log.h"
#include "image/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (lmSetLogSink([](std::string_view) {}), true);
    (void)quiet;
    // The reduced-size decode takes the same bytes down its own row-by-row road.
    if (LMRef<Image> reduced = Image::imageWithData(data, size, DecodeTarget{8, 0}))
        (void)reduced->pixelAt(reduced->pixelWidth() - 1, reduced->pixelHeight() - 1);
    LMRef<Image> image = Image::imageWithData(data, size);
    if (!image)
        return 0;
    (void)image->size();
    (void)image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1);
    if (uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()) <= 4096)
        (void)Image::imageWithData(image->jpegRepresentation(0.7));
    return 0;
}
