// zlib and gzip streams from arbitrary bytes; the first two bytes choose the output size hint.
#include "files/ZipUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t hint = size_t{data[0]} << 8 | data[1];
    unsigned char* out = nullptr;
    size_t length = lmInflateMemoryWithHint(data + 2, size - 2, &out, hint);
    if ((length > 0 && !out) || length > kLMMaxInflatedLength)
        std::abort();
    std::free(out);
    return 0;
}
