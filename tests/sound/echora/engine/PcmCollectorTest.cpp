#include "echora/ECPcmCollector.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A decoder that fails after two good pieces: nothing of what came before is kept, and the words
// for the log say why.
TEST(PcmCollector, AReadErrorPartWayKeepsNothing)
{
    int calls = 0;
    std::vector<uint8_t> bytes;
    const ECCollectEnd end = ECCollectPcm(bytes, 8, 1000, [&calls](uint8_t* into, size_t most) -> int64_t {
        if (++calls > 2)
            return -1;
        std::memset(into, calls, most);
        return int64_t(most);
    });
    EXPECT_EQ(end, ECCollectEnd::ReadError);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ECCollectFailure(end, 1000), "a read error");
}

}  // namespace
