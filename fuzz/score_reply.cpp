// High-score server replies from arbitrary bytes, read as a post's reply, a score list and a
// rank, as the score clients read them (no network).
#include "lumaralive/LLScoreReplies.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const LLPostReply post = llParsePostReply(reply);
    if (post.ok != reply.starts_with("OK"))
        std::abort();
    if (!reply.starts_with("OK:") && (post.ranking || post.scoreUpdated))
        std::abort();
    if (llParseRank(reply) < 0)
        std::abort();
    (void)llParseScores(reply);
    return 0;
}
