#pragma once
// Writes PNGs of zeros (black, or transparent black) as large as a header may claim, their rows
// deflated from a small buffer as they are made, so that a picture of a gigabyte of samples takes
// under a megabyte of file and of the writer's memory.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zero_png {

inline void putBigEndian32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(value >> shift));
}

inline void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian32(out, uint32_t(data.size()));
    const std::string body = type + data;
    out += body;
    putBigEndian32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// `leading` goes between the signature and the header chunk, as a hostile file may put it.
inline bool write(const std::string& path, uint32_t width, uint32_t height, int depth, int colour, int samples,
                  const std::string& leading = {})
{
    std::string header;
    putBigEndian32(header, width);
    putBigEndian32(header, height);
    header += {char(depth), char(colour), 0, 0, 0};
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        return false;
    std::vector<Bytef> zeros(1 << 20), out(1 << 20);
    std::string data;
    // Each row's filter byte, then its samples.
    uint64_t left = uint64_t(height) * (1 + uint64_t(width) * uint64_t(samples * depth / 8));
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const uint64_t chunk = std::min<uint64_t>(left, zeros.size());
        stream.next_in = zeros.data();
        stream.avail_in = uInt(chunk);
        left -= chunk;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::string png = "\x89PNG\r\n\x1a\n" + leading;
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", data);
    putChunk(png, "IEND", "");
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return file && std::fclose(file) == 0 && written;
}

} // namespace zero_png
