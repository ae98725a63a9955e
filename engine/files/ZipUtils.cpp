#include "files/ZipUtils.h"

#include "files/LMFileUtils.h"
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Window bits 15 plus 32: zlib or gzip header, detected from the data.
constexpr int kAutoDetectWindowBits = 15 + 32;
std::atomic<size_t> gMaxInflatedLength{kLMMaxInflatedLength};

constexpr size_t kLMZHeaderLength = 16;
constexpr uint16_t kLMZCompressionZlib = 0;
constexpr uint16_t kLMZMaxVersion = 2;

int64_t refuse(std::string* reason, std::string why)
{
    if (reason)
        *reason = std::move(why);
    return -1;
}

std::string tooLong(size_t cap)
{
    return "it inflates to more than " + std::to_string(cap) + " bytes";
}

// A malloc'd output buffer that grows as data arrives, so memory follows what inflates; freed
// unless released.
class GrowingBuffer {
public:
    explicit GrowingBuffer(size_t firstCapacity) : firstCapacity_(firstCapacity) {}
    ~GrowingBuffer() { std::free(data); }
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;

    unsigned char* release() { return std::exchange(data, nullptr); }
    // Room for more: the first capacity, then twice as much each time, never beyond `limit`
    // bytes in all. False at the limit or out of memory.
    bool grow(size_t limit)
    {
        if (capacity >= limit)
            return false;
        const size_t newCapacity = std::min(std::max(capacity * 2, firstCapacity_), limit);
        auto* grown = static_cast<unsigned char*>(std::realloc(data, newCapacity));
        if (!grown)
            return false;
        data = grown;
        capacity = newCapacity;
        return true;
    }

    unsigned char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;

private:
    size_t firstCapacity_;
};

bool isGZip(const unsigned char* data, size_t length)
{
    return length >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// Inflates zlib or gzip data piece by piece, the whole input at hand. With `allMembers`, gzip
// members that follow one another are inflated in turn and whatever follows the last is
// ignored, as zlib's own gzip file reader does.
class InflateReader {
public:
    InflateReader(const unsigned char* in, size_t inLength, bool allMembers) : allMembers_(allMembers)
    {
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = static_cast<uInt>(std::min<size_t>(inLength, UINT_MAX));
        if (!in || inLength > UINT_MAX || inflateInit2(&stream_, kAutoDetectWindowBits) != Z_OK)
            state_ = State::failed;
    }
    ~InflateReader() { inflateEnd(&stream_); }
    InflateReader(const InflateReader&) = delete;
    InflateReader& operator=(const InflateReader&) = delete;

    // Up to `count` bytes into `out`; fewer only where the data ends or turns out corrupt or cut
    // short.
    size_t read(unsigned char* out, size_t count)
    {
        size_t produced = 0;
        while (produced < count && state_ == State::reading) {
            const size_t piece = std::min<size_t>(count - produced, UINT_MAX);
            stream_.next_out = out + produced;
            stream_.avail_out = static_cast<uInt>(piece);
            const int status = inflate(&stream_, Z_NO_FLUSH);
            produced += piece - stream_.avail_out;
            if (status == Z_STREAM_END)
                state_ = startNextMember() ? State::reading : State::ended;
            // With all the input at hand, room left over means it ran out before the stream's end.
            else if (status != Z_OK || stream_.avail_out > 0)
                state_ = State::failed;
        }
        return produced;
    }
    bool ended() const { return state_ == State::ended; }
    bool failed() const { return state_ == State::failed; }

private:
    bool startNextMember()
    {
        return allMembers_ && isGZip(stream_.next_in, stream_.avail_in) && inflateReset(&stream_) == Z_OK;
    }

    enum class State { reading, ended, failed };
    z_stream stream_{};
    bool allMembers_;
    State state_ = State::reading;
};

// How much of some compressed data is wanted: at most `length` bytes, and either whatever
// follows them is ignored or data longer than them is refused.
struct InflateLimit {
    size_t length = 0;
    bool restIgnored = false;
};

// Inflates only to count, into a scratch buffer: the length the data gives within the limit, or
// nothing with the reason when it is corrupt, cut short or longer than a limit that refuses more.
// A bomb is refused having cost time to scan, but no memory.
std::optional<size_t> countInflated(const unsigned char* in, size_t inLength, bool allMembers, InflateLimit limit,
                                    std::string& why)
{
    InflateReader reader(in, inLength, allMembers);
    unsigned char scratch[64 * 1024];
    // One byte beyond a limit that refuses more, so that data of exactly the limit is told from longer.
    const size_t wanted = limit.restIgnored ? limit.length : limit.length + 1;
    size_t length = 0;
    while (length < wanted && !reader.ended() && !reader.failed())
        length += reader.read(scratch, std::min(sizeof scratch, wanted - length));
    if (reader.failed())
        why = "its compressed data is corrupt or cut short";
    else if (length > limit.length)
        why = tooLong(limit.length);
    else
        return length;
    return std::nullopt;
}

uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t readBigEndian32(const unsigned char* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

struct LMZHeader {
    uint16_t compression = 0;
    uint16_t version = 0;
    uint32_t length = 0;
};

bool readLMZHeader(const unsigned char* file, size_t fileLength, LMZHeader& header, std::string& why)
{
    if (fileLength < kLMZHeaderLength || std::memcmp(file, "LMZ!", 4) != 0) {
        why = "not an LMZ! file";
        return false;
    }
    header.compression = readBigEndian16(file + 4);
    header.version = readBigEndian16(file + 6);
    header.length = readBigEndian32(file + 12);
    if (header.compression != kLMZCompressionZlib || header.version > kLMZMaxVersion) {
        why = lmFormat("LMZ! compression %u version %u unknown", header.compression, header.version);
        return false;
    }
    return true;
}

// A compressed file may be a little longer than what it holds: stored blocks add 5 bytes to
// every 64 KiB, and headers a few more.
size_t maxCompressedFileLength()
{
    return lmMaxInflatedLength() + lmMaxInflatedLength() / 1024 + 1024;
}

// What of the data to inflate, given its first `available` bytes: as much as its content states,
// where the caller can tell, and what follows is ignored; otherwise it must end within the cap, or
// at exactly `statedLength` when its container states one. Nothing, with the reason, refuses it.
std::optional<InflateLimit> inflateLimit(const unsigned char* start, size_t available,
                                         const LMInflatedLengthFromStart& lengthFromStart,
                                         std::optional<uint32_t> statedLength, std::string& why)
{
    InflateLimit limit{statedLength.value_or(lmMaxInflatedLength()), false};
    if (lengthFromStart.length) {
        if (available < lengthFromStart.startLength) {
            why = "it ends within its header";
            return std::nullopt;
        }
        const size_t content = lengthFromStart.length(start, why);
        if (content == 0)
            return std::nullopt;
        if (content < limit.length)
            limit = {content, true};
    }
    if (limit.length <= lmMaxInflatedLength())
        return limit;
    why = lmFormat("its header states %zu bytes, more than %zu", limit.length, lmMaxInflatedLength());
    return std::nullopt;
}

// Inflates data whose content may state its length in its first bytes: counted first, then
// inflated into one buffer of its length.
int64_t inflateCapped(const unsigned char* in, size_t inLength, bool allMembers, unsigned char** out,
                      std::string* reason, const LMInflatedLengthFromStart& lengthFromStart,
                      std::optional<uint32_t> statedLength)
{
    std::string why;
    std::vector<unsigned char> start(lengthFromStart.startLength);
    const size_t started =
        lengthFromStart.length ? InflateReader(in, inLength, allMembers).read(start.data(), start.size()) : 0;
    const std::optional<InflateLimit> limit = inflateLimit(start.data(), started, lengthFromStart, statedLength, why);
    if (!limit)
        return refuse(reason, why);
    const std::optional<size_t> length = countInflated(in, inLength, allMembers, *limit, why);
    if (!length)
        return refuse(reason, why);
    if (statedLength && !limit->restIgnored && *length != *statedLength)
        return refuse(reason,
                      lmFormat("it inflates to %zu bytes, not the %u its header states", *length, *statedLength));
    *out = static_cast<unsigned char*>(std::malloc(std::max<size_t>(*length, 1)));
    if (!*out)
        return refuse(reason, "not enough memory");
    (void)InflateReader(in, inLength, allMembers).read(*out, *length);
    return static_cast<int64_t>(*length);
}

// A file that holds no gzip data is taken as it is, held to the same limit.
int64_t takePlain(unsigned char*& file, size_t length, unsigned char** out, std::string* reason,
                  const LMInflatedLengthFromStart& lengthFromStart)
{
    std::string why;
    const std::optional<InflateLimit> limit = inflateLimit(file, length, lengthFromStart, std::nullopt, why);
    if (!limit)
        return refuse(reason, why);
    if (!limit->restIgnored && length > limit->length)
        return refuse(reason, "it holds more than " + std::to_string(limit->length) + " bytes");
    *out = std::exchange(file, nullptr);
    return static_cast<int64_t>(std::min(length, limit->length));
}

} // namespace

size_t lmMaxInflatedLength()
{
    return gMaxInflatedLength.load(std::memory_order_relaxed);
}

void lmSetMaxInflatedLength(size_t length)
{
    gMaxInflatedLength.store(length ? length : kLMMaxInflatedLength, std::memory_order_relaxed);
}

size_t lmInflateMemoryWithHint(const unsigned char* in, size_t inLength, unsigned char** out, size_t outLengthHint,
                               size_t maxLength)
{
    if (!out)
        return 0;
    *out = nullptr;
    maxLength = std::min(maxLength, lmMaxInflatedLength());
    InflateReader reader(in, inLength, false);
    GrowingBuffer buffer(std::max(outLengthHint, kLMMinInflateHint));
    while (!reader.ended()) {
        // One byte beyond the cap, so that output of exactly the cap is told from more.
        if (reader.failed() || (buffer.length == buffer.capacity && !buffer.grow(maxLength + 1)))
            return 0;
        buffer.length += reader.read(buffer.data + buffer.length, buffer.capacity - buffer.length);
    }
    if (buffer.length > maxLength)
        return 0;
    *out = buffer.release();
    return buffer.length;
}

size_t lmInflateMemory(const unsigned char* in, size_t inLength, unsigned char** out)
{
    return lmInflateMemoryWithHint(in, inLength, out, kLMDefaultInflateHint);
}

int64_t lmInflateGZipFile(const char* path, unsigned char** out, std::string* reason,
                          const LMInflatedLengthFromStart& lengthFromStart)
{
    LMAssert(out, "lmInflateGZipFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    const int64_t fileLength = lmLoadFileIntoMemory(path, &file, maxCompressedFileLength(), reason);
    if (fileLength < 0)
        return -1;
    const auto length = static_cast<size_t>(fileLength);
    // Every gzip member in turn, as zlib's own gzip file reader reads them.
    const int64_t result = isGZip(file, length)
                               ? inflateCapped(file, length, true, out, reason, lengthFromStart, std::nullopt)
                               : takePlain(file, length, out, reason, lengthFromStart);
    std::free(file);
    return result;
}

int64_t lmInflateLMZFile(const char* path, unsigned char** out, std::string* reason,
                         const LMInflatedLengthFromStart& lengthFromStart)
{
    LMAssert(out, "lmInflateLMZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    int64_t fileLength = lmLoadFileIntoMemory(path, &file, maxCompressedFileLength() + kLMZHeaderLength, reason);
    if (fileLength < 0)
        return -1;
    int64_t length = lmInflateLMZData(file, static_cast<size_t>(fileLength), out, reason, lengthFromStart);
    std::free(file);
    return length;
}

int64_t lmInflateLMZData(const unsigned char* data, size_t length, unsigned char** out, std::string* reason,
                         const LMInflatedLengthFromStart& lengthFromStart)
{
    *out = nullptr;
    LMZHeader header;
    std::string why;
    if (!data || !readLMZHeader(data, length, header, why))
        return refuse(reason, data ? why : "no data");
    return inflateCapped(data + kLMZHeaderLength, length - kLMZHeaderLength, false, out, reason, lengthFromStart,
                         header.length);
}
