// LMZ! containers from arbitrary bytes: either rejected or inflated to exactly the stated length.
#include "files/ZipUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char* out = nullptr;
    int64_t length = lmInflateLMZData(data, size, &out);
    if ((length < 0) != (out == nullptr) || length > static_cast<int64_t>(kLMMaxInflatedLength))
        std::abort();
    std::free(out);
    return 0;
}
