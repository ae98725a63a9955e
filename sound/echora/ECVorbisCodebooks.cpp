#include "echora/ECVorbisCodebooks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// A setup header: its type and "vorbis", the count of codebooks less one, then the codebooks.
constexpr std::string_view kSetupHeaderStart("\x05vorbis", 7);
constexpr uint32_t kCodebookSync = 0x564342;

// Vorbis packs its fields least significant bit first.
class BitReader {
public:
    explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

    size_t bitsLeft() const { return bytes_.size() * 8 - position_; }

    // The next `count` bits (at most 32), or nothing past the end.
    std::optional<uint32_t> read(size_t count)
    {
        if (count > bitsLeft())
            return std::nullopt;
        uint32_t value = 0;
        for (size_t bit = 0; bit < count; ++bit, ++position_)
            value |= uint32_t((static_cast<unsigned char>(bytes_[position_ / 8]) >> (position_ % 8)) & 1) << bit;
        return value;
    }

    bool skip(size_t count)
    {
        if (count > bitsLeft())
            return false;
        position_ += count;
        return true;
    }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// Whether `base` (at least 1) to the power `exponent` is at most `most`.
bool powerAtMost(size_t base, size_t exponent, size_t most)
{
    size_t power = 1;
    for (size_t i = 0; i < exponent && base > 1; ++i) {
        if (power > most / base)
            return false;
        power *= base;
    }
    return power <= most;
}

// A lattice codebook's values per dimension: the largest count whose `dimensions`th power is at
// most `entries`.
size_t latticeValues(size_t entries, size_t dimensions)
{
    size_t values = size_t(std::floor(std::pow(double(entries), 1.0 / double(dimensions))));
    while (values > 0 && !powerAtMost(values, dimensions, entries))
        --values;
    while (powerAtMost(values + 1, dimensions, entries))
        ++values;
    return values;
}

// The entries that have a codeword, read from the codeword lengths; nothing when they do not read.
std::optional<size_t> readCodewordLengths(BitReader& bits, size_t entries)
{
    const auto ordered = bits.read(1);
    if (!ordered)
        return std::nullopt;
    if (*ordered) {
        // Runs of entries of one length, each length one more than the last.
        if (!bits.read(5))
            return std::nullopt;
        for (size_t entry = 0; entry < entries;) {
            const auto run = bits.read(std::bit_width(entries - entry));
            if (!run || *run > entries - entry)
                return std::nullopt;
            entry += *run;
        }
        return entries;
    }
    const auto sparse = bits.read(1);
    if (!sparse)
        return std::nullopt;
    size_t codewords = 0;
    for (size_t entry = 0; entry < entries; ++entry) {
        const auto present = *sparse ? bits.read(1) : std::optional<uint32_t>(1);
        if (!present || (*present && !bits.read(5)))
            return std::nullopt;
        codewords += *present;
    }
    return codewords;
}

// The vector values of a codebook: those stored in the header, and those Tremor expands them to,
// a vector for each codeword. Nothing when they do not read.
std::optional<size_t> readValues(BitReader& bits, size_t dimensions, size_t entries, size_t codewords)
{
    constexpr uint32_t kNoValues = 0, kLattice = 1, kListed = 2;
    const auto mapping = bits.read(4);
    if (!mapping || *mapping > kListed)
        return std::nullopt;
    if (*mapping == kNoValues)
        return 0;
    if (!bits.skip(32 + 32))  // minimum and step, as floats
        return std::nullopt;
    const auto valueBits = bits.read(4);
    if (!valueBits || !bits.skip(1) || dimensions == 0)
        return std::nullopt;
    const size_t stored = *mapping == kLattice ? latticeValues(entries, dimensions) : entries * dimensions;
    if (stored > bits.bitsLeft() / (*valueBits + 1) || !bits.skip(stored * (*valueBits + 1)))
        return std::nullopt;
    return stored + codewords * dimensions;
}

// Adds the next codebook to `sizes`; false when it does not read.
bool countCodebook(BitReader& bits, ECCodebookSizes& sizes)
{
    const auto sync = bits.read(24);
    const auto dimensions = bits.read(16);
    const auto entries = bits.read(24);
    if (!sync || !dimensions || !entries || *sync != kCodebookSync)
        return false;
    sizes.entries += *entries;
    sizes.largest = std::max<size_t>(sizes.largest, *entries);
    const auto codewords = readCodewordLengths(bits, *entries);
    if (!codewords)
        return false;
    sizes.codewords += *codewords;
    const auto values = readValues(bits, *dimensions, *entries, *codewords);
    if (!values)
        return false;
    sizes.values += *values;
    return true;
}

}  // namespace

void ECCountCodebooks(std::string_view packet, ECCodebookSizes& sizes)
{
    if (!packet.starts_with(kSetupHeaderStart))
        return;
    BitReader bits(packet.substr(kSetupHeaderStart.size()));
    const auto lastCodebook = bits.read(8);
    if (!lastCodebook)
        return;
    for (size_t book = 0; book <= *lastCodebook; ++book)
        if (!countCodebook(bits, sizes))
            return;
}
