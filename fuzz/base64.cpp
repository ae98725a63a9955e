// Base64 text from arbitrary bytes: the decoded length never exceeds what the buffer holds.
#include "files/base64.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char* out = nullptr;
    size_t length = base64Decode(data, size, &out);
    if (length > size * 3 / 4 + 1 || (length > 0 && !out))
        std::abort();
    std::free(out);
    return 0;
}
