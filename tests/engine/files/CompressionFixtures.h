#pragma once
// Test data made on the spot with zlib: zlib and gzip streams, base64 text, LMZ! files, and a
// temporary folder to write them into.

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Bytes that compress a little but not to nothing.
inline Bytes patternBytes(size_t count)
{
    Bytes bytes(count);
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245 + 12345;
        bytes[i] = static_cast<uint8_t>((state >> 16) % 7 + i % 3);
    }
    return bytes;
}

// The parts one after another.
inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The first half of the bytes: a stream cut short.
inline Bytes firstHalf(const Bytes& bytes)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bytes.size() / 2));
}

// Feeds `count` bytes from `next(chunk, n)` through deflate: window bits 15 make a zlib
// stream, 31 a gzip member.
template <class Source>
Bytes deflateFrom(size_t count, int windowBits, Source next)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out;
    Bytes input(64 * 1024);
    uint8_t buffer[64 * 1024];
    size_t fed = 0;
    int flush = Z_NO_FLUSH;
    do {
        size_t n = std::min(input.size(), count - fed);
        next(input.data(), n);
        fed += n;
        flush = fed == count ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(n);
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline Bytes compressBytes(const Bytes& payload, int windowBits)
{
    size_t offset = 0;
    return deflateFrom(payload.size(), windowBits, [&](uint8_t* chunk, size_t n) {
        std::copy_n(payload.begin() + static_cast<ptrdiff_t>(offset), n, chunk);
        offset += n;
    });
}

inline Bytes zlibBytes(const Bytes& payload) { return compressBytes(payload, 15); }
inline Bytes gzipBytes(const Bytes& payload) { return compressBytes(payload, 31); }

inline std::string base64Text(const Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

// A zlib stream of `count` zero bytes, made without holding them all.
inline Bytes zlibZeros(size_t count)
{
    return deflateFrom(count, 15, [](uint8_t* chunk, size_t n) { std::fill_n(chunk, n, 0); });
}

struct LMZHeaderFields {
    const char* magic = "LMZ!";
    uint16_t compression = 0;
    uint16_t version = 2;
    // Stated uncompressed length; -1 means the payload's real length.
    int64_t length = -1;
};

inline Bytes lmzFile(const Bytes& payload, LMZHeaderFields fields = {})
{
    uint32_t length = fields.length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(fields.length);
    Bytes file(fields.magic, fields.magic + 4);
    auto put16 = [&](uint16_t v) { file.insert(file.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    put16(fields.compression);
    put16(fields.version);
    file.insert(file.end(), {0, 0, 0, 0});
    file.insert(file.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    Bytes stream = zlibBytes(payload);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// A fresh folder, removed with everything in it, that takes the tests' byte buffers.
class TempDir {
public:
    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes to `name` (sub-folders are made) and answers the full path.
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    TempFolder folder_;
    const std::filesystem::path path_ = folder_.path();
};
