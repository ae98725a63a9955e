#pragma once
// TGA files built byte by byte: an 18-byte header, then optional image ID and colour map, then
// the pixel bytes as given.

#include <cstdint>
#include <vector>

namespace tga {

using Bytes = std::vector<uint8_t>;

struct Header {
    uint8_t type = 2;
    int16_t width = 1;
    int16_t height = 1;
    uint8_t depth = 24;
    // Bit 5: rows stored top row first.
    uint8_t descriptor = 0;
    Bytes imageId{};
    // Colour-map entries of 24 bits, written after the image ID.
    Bytes colourMap{};
};

inline Bytes file(const Header& header, const Bytes& pixels)
{
    const auto low = [](int value) { return static_cast<uint8_t>(value & 0xff); };
    const auto high = [](int value) { return static_cast<uint8_t>((value >> 8) & 0xff); };
    const int mapEntries = static_cast<int>(header.colourMap.size() / 3);
    Bytes bytes{static_cast<uint8_t>(header.imageId.size()),
                static_cast<uint8_t>(mapEntries ? 1 : 0),
                header.type,
                0, 0, low(mapEntries), high(mapEntries), static_cast<uint8_t>(mapEntries ? 24 : 0),
                0, 0, 0, 0,
                low(header.width), high(header.width), low(header.height), high(header.height),
                header.depth, header.descriptor};
    bytes.insert(bytes.end(), header.imageId.begin(), header.imageId.end());
    bytes.insert(bytes.end(), header.colourMap.begin(), header.colourMap.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

} // namespace tga
