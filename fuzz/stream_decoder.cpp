// Long sound files from arbitrary bytes, streamed as music is: the input is written as a file,
// opened with the streaming decoder, read to its end in chunks, then seeked to positions taken
// from the input's first bytes and read again. No read may answer more frames than asked or
// than the file holds.
#include "FuzzSupport.h"

#include "echora/ECStreamDecoder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kChunkFrames = 1024;
// Reading stops here: a header may promise far more than a fuzz input should take to play.
constexpr int64_t kMostFramesRead = 1 << 20;

// Reads up to kMostFramesRead frames in chunks; the frames read, or -1 after a read error.
int64_t readOn(ECStreamDecoder& decoder, std::vector<int16_t>& chunk)
{
    int64_t total = 0;
    while (total < kMostFramesRead) {
        const int64_t got = decoder.read(chunk.data(), kChunkFrames);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        if (got > kChunkFrames)
            fuzz::fail("a read answered more frames than asked for");
        total += got;
    }
    return total;
}

int64_t seekTarget(const uint8_t* data, size_t size, size_t which, int64_t frames)
{
    uint32_t raw = 0;
    if (size >= (which + 1) * sizeof raw)
        std::memcpy(&raw, data + which * sizeof raw, sizeof raw);
    // Before the start, inside the file and past its end.
    return static_cast<int64_t>(raw % (static_cast<uint64_t>(frames) + 2)) - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    static const std::string path = fuzz::scratchPath("music");
    fuzz::writeFile(path, data, size);
    std::unique_ptr<ECStreamDecoder> decoder = ECStreamDecoder::open(path);
    if (!decoder)
        return 0;
    if (decoder->channels() < 1 || decoder->channels() > 2 || decoder->rate() <= 0 || decoder->frames() < 0)
        fuzz::fail("an opened file has a format the decoder refuses");
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * decoder->channels()));
    const int64_t whole = readOn(*decoder, chunk);
    if (whole > decoder->frames() && decoder->frames() < kMostFramesRead)
        fuzz::fail("reading gave more frames than the file holds");
    for (size_t which = 0; which < 3; ++which) {
        if (!decoder->seek(seekTarget(data, size, which, decoder->frames())))
            continue;
        if (readOn(*decoder, chunk) > decoder->frames() && decoder->frames() < kMostFramesRead)
            fuzz::fail("reading after a seek gave more frames than the file holds");
    }
    return 0;
}
