/*
 * Builds small JPEG and PNG files byte by byte, and edits existing JPEG bytes, for image-decoding
 * tests. Big-endian writers and appendSegment lay out JPEG marker segments. PNG chunks carry a
 * CRC-32 over type and data, and pixel rows go into stored zlib blocks followed by an Adler-32
 * check. The flat grey JPEGs use one-code Huffman tables, so each block takes a single bit, and
 * callers can slip junk bytes into the entropy data.
 */
#include "ImageFixtures.h"

#include <algorithm>
#include <stdexcept>

namespace fixtures {
namespace {

// Most significant byte first, as both JPEG and PNG store numbers.
void put32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void put16(Bytes& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void appendSegment(Bytes& out, uint8_t marker, const Bytes& payload)
{
    out.insert(out.end(), {0xFF, marker});
    // The length field counts its own two bytes, so a 65-byte payload is written as 67.
    put16(out, uint16_t(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
}

// One 1-bit code: the bit 0 is "DC difference 0" in a DC table and "end of block" in an AC one.
Bytes oneCodeTable(uint8_t tableClass)
{
    // Byte 0 holds class and table id, bytes 1..16 count codes per length (one code of length 1),
    // and byte 17 is the single symbol, left at 0.
    Bytes table(18, 0);
    table[0] = tableClass;
    table[1] = 1;
    return table;
}

// SOI, a quantisation table of ones, a one-component frame header of the given kind and the DC
// table.
Bytes flatGreyJpegHeaders(uint8_t frameMarker, uint16_t width, uint16_t height)
{
    Bytes out{0xFF, 0xD8};
    // Byte 0 selects table 0 with 8-bit entries, followed by 64 entries of 1.
    Bytes quantisation(65, 1);
    quantisation[0] = 0;
    appendSegment(out, 0xDB, quantisation);
    // 8-bit precision, height before width, then one component with id 1, 1x1 sampling and
    // quantisation table 0.
    Bytes frame{8};
    put16(frame, height);
    put16(frame, width);
    frame.insert(frame.end(), {1, 1, 0x11, 0});
    appendSegment(out, frameMarker, frame);
    appendSegment(out, 0xC4, oneCodeTable(0x00));
    return out;
}

uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0)
{
    // Reflected CRC-32 with pre- and post-inversion; the mask 0u - (crc & 1) is all ones only when
    // the low bit is set, so the polynomial is XORed in without a branch.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putChunk(Bytes& out, const std::string& type, const Bytes& data)
{
    put32(out, uint32_t(data.size()));
    // The CRC covers the chunk type and data, but not the length.
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes storedZlib(const Bytes& data)
{
    // Two-byte zlib header, followed by deflate stored blocks of at most 65535 bytes each.
    Bytes out{0x78, 0x01};
    size_t position = 0;
    // A do-while, so empty data still yields one final empty block; 70000 bytes give blocks of
    // 65535 and 4465.
    do {
        const size_t length = std::min<size_t>(65535, data.size() - position);
        const bool last = position + length == data.size();
        // Block header byte with the final flag and type 0 (stored), then LEN and its ones'
        // complement NLEN, both little-endian.
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(length)), out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length)), out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), data.begin() + long(position), data.begin() + long(position + length));
        position += length;
    } while (position < data.size());
    // Adler-32 of the uncompressed data, stored big-endian after the last block.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    put32(out, (b << 16) | a);
    return out;
}

} // namespace

Bytes makePng(uint32_t width, uint32_t height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& extra, const PngData& data)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {uint8_t(bitDepth), uint8_t(colorType), 0, 0, uint8_t(data.interlaced)});
    putChunk(out, "IHDR", header);
    for (const PngChunk& chunk : extra)
        putChunk(out, chunk.type, chunk.data);
    Bytes raw;
    // Each row is prefixed with filter type 0 (none); rows must already hold packed pixel bytes
    // for the given depth and colour type.
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // With no rows no IDAT is written, and data.between chunks are dropped as well.
    if (!rows.empty()) {
        const Bytes zlib = storedZlib(raw);
        // splitAt divides the zlib stream over two IDAT chunks with data.between in between; a
        // splitAt past the end leaves the second IDAT empty, and 0 puts the between chunks before
        // the only IDAT.
        const auto split = zlib.begin() + long(std::min(data.splitAt, zlib.size()));
        if (data.splitAt > 0)
            putChunk(out, "IDAT", Bytes(zlib.begin(), split));
        for (const PngChunk& chunk : data.between)
            putChunk(out, chunk.type, chunk.data);
        putChunk(out, "IDAT", Bytes(data.splitAt > 0 ? split : zlib.begin(), zlib.end()));
    }
    putChunk(out, "IEND", {});
    return out;
}

Bytes withExifOrientation(const Bytes& jpeg, uint16_t orientation)
{
    // A big-endian TIFF header whose first IFD starts right after it, at offset 8.
    Bytes tiff{'M', 'M', 0, 42, 0, 0, 0, 8};
    put16(tiff, 1);            // one entry in IFD0
    put16(tiff, 0x0112);       // orientation
    put16(tiff, 3);            // SHORT
    put32(tiff, 1);            // one value
    put16(tiff, orientation);  // left-justified in the value field
    put16(tiff, 0);
    put32(tiff, 0);  // no next IFD
    Bytes segment{0xFF, 0xE1};
    // The length counts itself, the six-byte Exif identifier and the TIFF block.
    put16(segment, uint16_t(2 + 6 + tiff.size()));
    segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The new segment goes straight after the first two bytes, the start-of-image marker.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes makeFlatGreyJpeg(uint16_t width, uint16_t height, const Bytes& junk)
{
    Bytes out = flatGreyJpegHeaders(0xC0, width, height);
    appendSegment(out, 0xC4, oneCodeTable(0x10));
    // A restart interval of one block, so a restart marker follows every block except the last.
    appendSegment(out, 0xDD, {0, 1});
    // One component with both table ids 0, spectral range 0..63 and no successive approximation.
    appendSegment(out, 0xDA, {1, 1, 0x00, 0, 63, 0});
    const size_t blocks = size_t((width + 7) / 8) * size_t((height + 7) / 8);
    const size_t start = out.size();
    // Three bytes per block (one entropy byte and a two-byte restart marker), minus the marker
    // after the last: 4 blocks use 10 bytes.
    out.resize(start + 3 * blocks - 2);
    for (size_t i = 0; i < blocks; ++i) {
        uint8_t* block = out.data() + start + 3 * i;
        block[0] = 0x3F;  // the two 0 bits, padded with ones
        if (i + 1 < blocks)
            block[1] = 0xFF, block[2] = uint8_t(0xD0 + i % 8);
    }
    // Junk goes right after the first block's entropy byte, before any restart marker.
    out.insert(out.begin() + long(start) + 1, junk.begin(), junk.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bytes makeFlatGreyProgressiveJpeg(uint16_t width, uint16_t height, const Bytes& junk, int acScans)
{
    Bytes out = flatGreyJpegHeaders(0xC2, width, height);
    // The AC table is written only when AC scans follow.
    if (acScans > 0)
        appendSegment(out, 0xC4, oneCodeTable(0x10));
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    // One bit per block: 20 blocks give two zero bytes and 0xFF >> 4 = 0x0F, whose four one bits
    // pad the last byte.
    Bytes bits(size_t(blocks / 8), 0);  // one 0 bit a block, padded with ones
    if (blocks % 8)
        bits.push_back(uint8_t(0xFF >> (blocks % 8)));
    appendSegment(out, 0xDA, {1, 1, 0x00, 0, 0, 0});  // the DC coefficients' first and only scan
    out.insert(out.end(), bits.begin(), bits.end());
    for (int band = 1; band <= acScans; ++band) {  // end of block at once: the coefficient stays 0
        appendSegment(out, 0xDA, {1, 1, 0x00, uint8_t(band), uint8_t(band), 0});
        out.insert(out.end(), bits.begin(), bits.end());
    }
    // Junk follows all scans, just before the end-of-image marker.
    out.insert(out.end(), junk.begin(), junk.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height)
{
    // Takes the first baseline or progressive frame marker found; after the length and precision
    // bytes, height sits at i+5 and width at i+7, and the bound keeps i+8 inside the data.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    throw std::runtime_error("no baseline or progressive frame header");
}

Bytes withArithmeticCodedFrame(Bytes jpeg)
{
    constexpr uint8_t kBaseline[] = {0xFF, 0xC0};
    // Searches from byte 2, past start-of-image, for the first baseline frame marker and rewrites
    // only its second byte, keeping the rest of the frame header.
    const auto frame = std::search(jpeg.begin() + 2, jpeg.end(), std::begin(kBaseline), std::end(kBaseline));
    if (frame == jpeg.end())
        throw std::runtime_error("no baseline frame header");
    frame[1] = 0xC9;
    return jpeg;
}

} // namespace fixtures
