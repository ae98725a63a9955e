#include "files/ZipUtils.h"

#include "files/LMFileUtils.h"
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

// Window bits 15 plus 32: zlib or gzip header, detected from the data.
constexpr int kAutoDetectWindowBits = 15 + 32;
std::atomic<size_t> gMaxInflatedLength{kLMMaxInflatedLength};

// One byte beyond the cap, so that output of exactly the cap is told from output beyond it.
size_t inflateBufferLimit()
{
    return lmMaxInflatedLength() + 1;
}
constexpr unsigned kGZipFirstChunk = 512 * 1024;

constexpr size_t kLMZHeaderLength = 16;
constexpr uint16_t kLMZCompressionZlib = 0;
constexpr uint16_t kLMZMaxVersion = 2;

size_t failInflate(z_stream* stream, unsigned char** out)
{
    if (stream)
        inflateEnd(stream);
    std::free(*out);
    *out = nullptr;
    return 0;
}

// Makes room for more output: doubles the buffer, never beyond the limit.
bool growInflateBuffer(z_stream& stream, unsigned char** out, size_t& bufferSize, size_t bufferLimit)
{
    if (bufferSize >= bufferLimit)
        return false;
    size_t newSize = std::min(bufferSize * 2, bufferLimit);
    auto* grown = static_cast<unsigned char*>(std::realloc(*out, newSize));
    if (!grown)
        return false;
    *out = grown;
    stream.next_out = grown + bufferSize;
    stream.avail_out = static_cast<uInt>(newSize - bufferSize);
    bufferSize = newSize;
    return true;
}

int64_t failGZip(gzFile file, unsigned char** out)
{
    std::free(*out);
    *out = nullptr;
    gzclose(file);
    return -1;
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

bool readLMZHeader(const unsigned char* file, size_t fileLength, LMZHeader& header)
{
    if (fileLength < kLMZHeaderLength || std::memcmp(file, "LMZ!", 4) != 0)
        return false;
    header.compression = readBigEndian16(file + 4);
    header.version = readBigEndian16(file + 6);
    header.length = readBigEndian32(file + 12);
    return header.compression == kLMZCompressionZlib && header.version <= kLMZMaxVersion
        && header.length <= lmMaxInflatedLength();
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
    // One byte beyond the cap, so that output of exactly the cap is told from output beyond it.
    const size_t bufferLimit = maxLength + 1;
    size_t bufferSize = std::min(std::max(outLengthHint, kLMMinInflateHint), bufferLimit);
    *out = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!*out)
        return failInflate(nullptr, out);

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK)
        return failInflate(nullptr, out);

    for (;;) {
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK && status != Z_BUF_ERROR)
            return failInflate(&stream, out);
        // Inflate stops short of a full buffer only when the input has run out before the
        // end of the stream: the data is truncated, and more room would not help.
        if (stream.avail_out > 0)
            return failInflate(&stream, out);
        if (!growInflateBuffer(stream, out, bufferSize, bufferLimit))
            return failInflate(&stream, out);
    }
    size_t length = bufferSize - stream.avail_out;
    if (inflateEnd(&stream) != Z_OK || length > maxLength)
        return failInflate(nullptr, out);
    return length;
}

size_t lmInflateMemory(const unsigned char* in, size_t inLength, unsigned char** out)
{
    return lmInflateMemoryWithHint(in, inLength, out, kLMDefaultInflateHint);
}

int64_t lmInflateGZipFile(const char* path, unsigned char** out)
{
    LMAssert(out, "lmInflateGZipFile: invalid 'out' parameter");
    *out = nullptr;
    gzFile file = gzopen(path, "rb");
    if (!file)
        return -1;

    size_t chunk = kGZipFirstChunk;
    size_t bufferSize = chunk;
    size_t offset = 0;
    *out = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!*out)
        return failGZip(file, out);
    for (;;) {
        int count = gzread(file, *out + offset, static_cast<unsigned>(chunk));
        if (count < 0)
            return failGZip(file, out);
        if (static_cast<size_t>(count) < chunk) {
            // A short read is the end of the data; zlib flags a file that ended mid-stream.
            int status = Z_OK;
            gzerror(file, &status);
            size_t length = offset + static_cast<size_t>(count);
            if (status != Z_OK || length > lmMaxInflatedLength())
                return failGZip(file, out);
            gzclose(file);
            return static_cast<int64_t>(length);
        }
        offset += chunk;
        const size_t limit = inflateBufferLimit();
        chunk = offset < limit ? std::min(chunk * 2, limit - offset) : 0;
        if (chunk == 0)
            return failGZip(file, out);
        bufferSize += chunk;
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, bufferSize));
        if (!grown)
            return failGZip(file, out);
        *out = grown;
    }
}

int64_t lmInflateLMZFile(const char* path, unsigned char** out)
{
    LMAssert(out, "lmInflateLMZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    int64_t fileLength = lmLoadFileIntoMemory(path, &file);
    if (fileLength < 0)
        return -1;
    int64_t length = lmInflateLMZData(file, static_cast<size_t>(fileLength), out);
    std::free(file);
    return length;
}

int64_t lmInflateLMZData(const unsigned char* data, size_t length, unsigned char** out)
{
    *out = nullptr;
    LMZHeader header;
    if (!data || !readLMZHeader(data, length, header))
        return -1;
    *out = static_cast<unsigned char*>(std::malloc(header.length ? header.length : 1));
    if (!*out)
        return -1;
    uLongf inflatedLength = header.length;
    int status = uncompress(*out, &inflatedLength, data + kLMZHeaderLength, static_cast<uLong>(length - kLMZHeaderLength));
    // The payload must be exactly as long as the header says: shorter output is a damaged file.
    if (status != Z_OK || inflatedLength != header.length) {
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    return header.length;
}
