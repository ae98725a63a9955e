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

size_t failInflate(z_stream& stream)
{
    inflateEnd(&stream);
    return 0;
}

// Inflates the first `count` bytes of zlib or gzip data into `start`; answers how many it gave,
// fewer when the data ends or is corrupt before.
size_t inflateStart(const unsigned char* in, size_t inLength, unsigned char* start, size_t count)
{
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(inLength, UINT_MAX));
    stream.next_out = start;
    stream.avail_out = static_cast<uInt>(count);
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK)
        return 0;
    // With all the input at hand, one call runs until the output is full or the data ends.
    (void)inflate(&stream, Z_NO_FLUSH);
    const size_t produced = count - stream.avail_out;
    inflateEnd(&stream);
    return produced;
}

// Inflates only to count, into a scratch buffer: the length zlib or gzip data inflates to, or
// nothing with the reason when it is corrupt, cut short or longer than `maxLength`. A bomb is
// refused having cost time to scan, but no memory.
std::optional<size_t> countInflated(const unsigned char* in, size_t inLength, size_t maxLength, std::string& why)
{
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(inLength, UINT_MAX));
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK) {
        why = "not enough memory";
        return std::nullopt;
    }
    unsigned char scratch[64 * 1024];
    size_t length = 0;
    int status = Z_OK;
    // A buffer left part empty means the input ran out: only the stream's end stops the count.
    do {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        status = inflate(&stream, Z_NO_FLUSH);
        length += sizeof scratch - stream.avail_out;
    } while (status == Z_OK && stream.avail_out == 0 && length <= maxLength);
    inflateEnd(&stream);
    if (length > maxLength)
        why = tooLong(maxLength);
    else if (status != Z_STREAM_END)
        why = "its compressed data is corrupt or cut short";
    else
        return length;
    return std::nullopt;
}

// The most data may inflate to, given its first `available` inflated bytes; 0 with the reason
// when the start refuses it.
size_t capForStart(const LMInflateCapFromStart& capFromStart, const unsigned char* start, size_t available,
                   std::string& why)
{
    if (!capFromStart.cap)
        return lmMaxInflatedLength();
    if (available < capFromStart.startLength) {
        why = "it ends within its header";
        return 0;
    }
    return std::min(lmMaxInflatedLength(), capFromStart.cap(start, why));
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

bool isGZip(const unsigned char* data, size_t length)
{
    return length >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// Inflates data whose first inflated bytes may decide its cap (and that must inflate to exactly
// `statedLength` when given): counted first, then inflated into one buffer of its length.
int64_t inflateCapped(const unsigned char* in, size_t inLength, unsigned char** out, std::string* reason,
                      const LMInflateCapFromStart& capFromStart, std::optional<uint32_t> statedLength)
{
    std::string why;
    std::vector<unsigned char> start(capFromStart.startLength);
    const size_t started = capFromStart.cap ? inflateStart(in, inLength, start.data(), start.size()) : 0;
    const size_t cap = capForStart(capFromStart, start.data(), started, why);
    if (cap == 0)
        return refuse(reason, why);
    if (statedLength && *statedLength > cap)
        return refuse(reason, lmFormat("its header states %u bytes, more than %zu", *statedLength, cap));
    const std::optional<size_t> length = countInflated(in, inLength, statedLength ? size_t{*statedLength} : cap, why);
    if (!length)
        return refuse(reason, why);
    if (statedLength && *length != *statedLength)
        return refuse(reason, lmFormat("it inflates to %zu bytes, not the %u its header states", *length, *statedLength));
    const size_t inflated = lmInflateMemoryWithHint(in, inLength, out, *length, *length);
    return *out ? static_cast<int64_t>(inflated) : refuse(reason, "not enough memory");
}

// A file that holds no gzip data is taken as it is, held to the same cap.
int64_t takePlain(unsigned char*& file, size_t length, unsigned char** out, std::string* reason,
                  const LMInflateCapFromStart& capFromStart)
{
    std::string why;
    const size_t cap = capForStart(capFromStart, file, length, why);
    if (cap == 0)
        return refuse(reason, why);
    if (length > cap)
        return refuse(reason, "it holds more than " + std::to_string(cap) + " bytes");
    *out = std::exchange(file, nullptr);
    return static_cast<int64_t>(length);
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
    if (!in || inLength > UINT_MAX)
        return 0;
    maxLength = std::min(maxLength, lmMaxInflatedLength());
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK)
        return 0;

    GrowingBuffer buffer(std::max(outLengthHint, kLMMinInflateHint));
    for (;;) {
        // One byte beyond the cap, so that output of exactly the cap is told from output beyond it.
        if (buffer.length == buffer.capacity && !buffer.grow(maxLength + 1))
            return failInflate(stream);
        stream.next_out = buffer.data + buffer.length;
        stream.avail_out = static_cast<uInt>(buffer.capacity - buffer.length);
        const int status = inflate(&stream, Z_NO_FLUSH);
        buffer.length = buffer.capacity - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            return failInflate(stream);
        // Inflate stops short of a full buffer only when the input has run out before the
        // end of the stream: the data is truncated, and more room would not help.
        if (stream.avail_out > 0)
            return failInflate(stream);
    }
    if (inflateEnd(&stream) != Z_OK || buffer.length > maxLength)
        return 0;
    *out = buffer.release();
    return buffer.length;
}

size_t lmInflateMemory(const unsigned char* in, size_t inLength, unsigned char** out)
{
    return lmInflateMemoryWithHint(in, inLength, out, kLMDefaultInflateHint);
}

int64_t lmInflateGZipFile(const char* path, unsigned char** out, std::string* reason,
                          const LMInflateCapFromStart& capFromStart)
{
    LMAssert(out, "lmInflateGZipFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    const int64_t fileLength = lmLoadFileIntoMemory(path, &file, maxCompressedFileLength(), reason);
    if (fileLength < 0)
        return -1;
    const auto length = static_cast<size_t>(fileLength);
    const int64_t result = isGZip(file, length) ? inflateCapped(file, length, out, reason, capFromStart, std::nullopt)
                                                : takePlain(file, length, out, reason, capFromStart);
    std::free(file);
    return result;
}

int64_t lmInflateLMZFile(const char* path, unsigned char** out, std::string* reason,
                         const LMInflateCapFromStart& capFromStart)
{
    LMAssert(out, "lmInflateLMZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    int64_t fileLength = lmLoadFileIntoMemory(path, &file, maxCompressedFileLength() + kLMZHeaderLength, reason);
    if (fileLength < 0)
        return -1;
    int64_t length = lmInflateLMZData(file, static_cast<size_t>(fileLength), out, reason, capFromStart);
    std::free(file);
    return length;
}

int64_t lmInflateLMZData(const unsigned char* data, size_t length, unsigned char** out, std::string* reason,
                         const LMInflateCapFromStart& capFromStart)
{
    *out = nullptr;
    LMZHeader header;
    std::string why;
    if (!data || !readLMZHeader(data, length, header, why))
        return refuse(reason, data ? why : "no data");
    return inflateCapped(data + kLMZHeaderLength, length - kLMZHeaderLength, out, reason, capFromStart, header.length);
}
