#pragma once
// PVR version 2 files built in the test: a 52-byte little-endian header and a payload.

#include "../files/CompressionFixtures.h"

#include <cstring>

namespace pvr {

inline constexpr uint32_t kRGBA4444 = 0x10, kRGBA5551 = 0x11, kRGBA8888 = 0x12, kRGB565 = 0x13, kI8 = 0x16,
                          kAI88 = 0x17, kPVRTC2 = 0x18, kPVRTC4 = 0x19, kBGRA8888 = 0x1A, kA8 = 0x1B;

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = kRGBA8888;
    uint32_t dataLength = 0;
    uint32_t alphaMask = 0xFF;
    const char* tag = "PVR!";
};

// The header followed by `payload`.
inline Bytes file(const Header& h, const Bytes& payload)
{
    uint32_t fields[13] = {52, h.height, h.width, 0, h.flags, h.dataLength, 32, 0, 0, 0, h.alphaMask, 0, 1};
    Bytes bytes(52);
    for (int i = 0; i < 13; ++i) {
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
    }
    std::memcpy(bytes.data() + 44, h.tag, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A header whose payload is exactly its data length of pattern bytes.
inline Bytes file(const Header& h)
{
    return file(h, patternBytes(h.dataLength));
}

} // namespace pvr
