#include "VorbisHeaders.h"

#include <bit>
#include <utility>

namespace {

// Vorbis packs its fields least significant bit first.
class BitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int bit = 0; bit < bits; ++bit, ++written_) {
            if (written_ % 8 == 0)
                bytes_ += '\0';
            bytes_.back() = static_cast<char>(bytes_.back() | (((value >> bit) & 1) << (written_ % 8)));
        }
    }

    void putBytes(const std::string& bytes)
    {
        for (char byte : bytes)
            put(static_cast<unsigned char>(byte), 8);
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t written_ = 0;
};

// The values a lattice holds in each dimension: the most whose `dimensions`th power is at most
// `entries`; none in a lattice of no dimensions.
uint32_t latticeValues(uint32_t entries, uint16_t dimensions)
{
    if (dimensions == 0)
        return 0;
    auto fits = [&](uint64_t values) {
        uint64_t power = 1;
        for (uint16_t i = 0; i < dimensions && power <= entries; ++i)
            power *= values;
        return power <= entries;
    };
    uint32_t values = 1;
    while (fits(values + 1))
        ++values;
    return values;
}

void putCodebook(BitWriter& out, const VorbisCodebooks& book)
{
    out.put(0x564342, 24);
    out.put(book.dimensions, 16);
    out.put(book.entries, 24);
    if (book.codewords == VorbisCodebooks::Codewords::All) {
        out.put(1, 1);                               // ordered
        out.put(std::bit_width(book.entries - 1) - 1, 5);   // every codeword as long as the most need
        out.put(book.entries, std::bit_width(book.entries)); // in one run
    } else {
        out.put(0, 1);  // listed
        out.put(1, 1);  // sparse
        for (uint32_t entry = 0; entry < book.entries; ++entry) {
            out.put(entry < 2, 1);
            if (entry < 2)
                out.put(0, 5);  // a bit long
        }
    }
    out.put(static_cast<uint32_t>(book.values), 4);  // the mapping type: 0 none, 1 lattice, 2 listed
    if (book.values != VorbisCodebooks::Values::None) {
        out.put(0, 32);           // minimum
        out.put(0x60200000, 32);  // step
        out.put(0, 4);            // a bit a value
        out.put(0, 1);            // not cumulative
        const uint32_t stored = book.values == VorbisCodebooks::Values::Lattice ? latticeValues(book.entries, book.dimensions)
                                                                                : book.entries * book.dimensions;
        for (uint32_t value = 0; value < stored; ++value)
            out.put(0, 1);
    }
}

} // namespace

std::string vorbisSetupHeader(const std::vector<VorbisCodebooks>& codebooks)
{
    BitWriter out;
    out.putBytes(std::string("\x05vorbis", 7));
    size_t count = 1;
    for (const VorbisCodebooks& books : codebooks)
        count += books.copies;
    out.put(uint32_t(count - 1), 8);
    putCodebook(out, {.entries = 2});
    for (const VorbisCodebooks& books : codebooks)
        for (size_t copy = 0; copy < books.copies; ++copy)
            putCodebook(out, books);
    const std::pair<uint32_t, int> rest[] = {
        {0, 6}, {0, 16},                           // a time transform, unused
        {0, 6}, {1, 16}, {0, 5}, {1, 2}, {7, 4},   // a floor of type 1, without partitions, its range 128
        {0, 6}, {0, 16}, {0, 24}, {0, 24}, {0, 24}, // a residue of type 0, empty,
        {0, 6}, {0, 8}, {0, 3}, {0, 1},            // of one class that codebook 0 classifies, coding nothing
        {0, 6}, {0, 16}, {0, 1}, {0, 1}, {0, 2},   // a mapping of type 0, of one submap, uncoupled,
        {0, 8}, {0, 8}, {0, 8},                    // of floor 0 and residue 0
        {0, 6}, {0, 1}, {0, 16}, {0, 16}, {0, 8},  // a mode of short blocks, window and transform 0, mapping 0
        {1, 1},                                    // framing
    };
    for (const auto& [value, bits] : rest)
        out.put(value, bits);
    return out.bytes();
}

std::string vorbisCommentHeader(uint32_t comments)
{
    std::string header("\x03vorbis", 7);
    auto putLittleEndian32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header += static_cast<char>(value >> (8 * i));
    };
    putLittleEndian32(0);  // no vendor
    putLittleEndian32(comments);
    for (uint32_t comment = 0; comment < comments; ++comment)
        putLittleEndian32(0);
    header += '\x01';  // framing
    return header;
}
