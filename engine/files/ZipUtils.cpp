#include "files/ZipUtils.h"

#include "files/LMFileUtils.h"
#include "Log.h"
#include "foundation/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Window bits 15 plus 32: zlib or gzip header, detected from the data.
constexpr int kAutoDetectWindowBits = 15 + 32;
std::atomic<size_t> gMaxInflatedLength{kLMMaxInflatedLength};

constexpr size_t kGZipFirstChunk = 512 * 1024;

constexpr size_t kLMZHeaderLength = 16;
constexpr uint16_t kLMZCompressionZlib = 0;
constexpr uint16_t kLMZMaxVersion = 2;

int64_t refuse(std::string* reason, std::string why)
{
    if (reason)
        *reason = std::move(why);
    return -1;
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

// Reads on until the end of the data or `limit` bytes in the buffer. False, with the reason,
// when the data is corrupt or truncated.
bool readGZipUpTo(gzFile file, size_t limit, GrowingBuffer& buffer, std::string& why)
{
    while (buffer.length < limit) {
        if (buffer.length == buffer.capacity && !buffer.grow(limit)) {
            why = "not enough memory";
            return false;
        }
        const auto wanted = static_cast<unsigned>(std::min<size_t>(buffer.capacity, limit) - buffer.length);
        const int count = gzread(file, buffer.data + buffer.length, wanted);
        if (count <= 0) {
            // zlib flags data that ended mid-stream as well as corrupt data.
            int status = Z_OK;
            gzerror(file, &status);
            if (count == 0 && status == Z_OK)
                return true;
            why = "its gzip data is corrupt or cut short";
            return false;
        }
        buffer.length += static_cast<size_t>(count);
    }
    return true;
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

std::string tooLong(size_t cap)
{
    return "it inflates to more than " + std::to_string(cap) + " bytes";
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
    std::string why;
    const int fd = openFileForReading(path, &why);
    if (fd < 0)
        return refuse(reason, why);
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return refuse(reason, "not enough memory");
    }
    GrowingBuffer buffer(kGZipFirstChunk);
    size_t cap = 0;
    const bool read = readGZipUpTo(file, capFromStart.startLength, buffer, why)
        && (cap = capForStart(capFromStart, buffer.data, buffer.length, why)) > 0
        // One byte beyond the cap tells output of exactly the cap from output beyond it.
        && readGZipUpTo(file, cap + 1, buffer, why);
    gzclose(file);
    if (!read)
        return refuse(reason, why);
    if (buffer.length > cap)
        return refuse(reason, tooLong(cap));
    *out = buffer.release();
    return static_cast<int64_t>(buffer.length);
}

int64_t lmInflateLMZFile(const char* path, unsigned char** out, std::string* reason,
                         const LMInflateCapFromStart& capFromStart)
{
    LMAssert(out, "lmInflateLMZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    // A zlib stream is never much longer than what it holds.
    const size_t maxFileLength = lmMaxInflatedLength() + lmMaxInflatedLength() / 1024 + kLMZHeaderLength + 1024;
    int64_t fileLength = lmLoadFileIntoMemory(path, &file, maxFileLength, reason);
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
    const unsigned char* payload = data + kLMZHeaderLength;
    const size_t payloadLength = length - kLMZHeaderLength;
    std::vector<unsigned char> start(capFromStart.startLength);
    const size_t started = inflateStart(payload, payloadLength, start.data(), start.size());
    const size_t cap = capForStart(capFromStart, start.data(), started, why);
    if (cap == 0)
        return refuse(reason, why);
    if (header.length > cap)
        return refuse(reason, lmFormat("its header states %u bytes, more than %zu", header.length, cap));
    // The output grows with what inflates: a header's length is only a claim.
    const size_t inflated = lmInflateMemoryWithHint(payload, payloadLength, out,
                                                    std::min<size_t>(header.length, kLMDefaultInflateHint), header.length);
    // The payload must be exactly as long as the header says: shorter output is a damaged file.
    if (!*out || inflated != header.length) {
        std::free(*out);
        *out = nullptr;
        return refuse(reason, lmFormat("it does not inflate to the %u bytes its header states", header.length));
    }
    return header.length;
}
