#include "echora/ECPcmCollector.h"

#include <algorithm>
#include <new>

namespace {

// Room for one more piece: doubling keeps appends amortised, the cap keeps the block bounded.
// The exact reserve stops the vector from rounding the capacity up past the cap. False when
// memory ran out.
bool makeRoom(std::vector<uint8_t>& bytes, size_t filled, size_t pieceBytes, size_t maxBytes)
{
    if (bytes.size() - filled >= pieceBytes)
        return true;
    const size_t target = std::min(std::max(bytes.size() * 2, filled + pieceBytes), maxBytes + pieceBytes);
    try {
        bytes.reserve(target);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes.resize(target);
    return true;
}

}  // namespace

ECCollectEnd ECCollectPcm(std::vector<uint8_t>& bytes, size_t pieceBytes, size_t maxBytes, const ECPieceReader& readPiece)
{
    bytes.clear();
    size_t filled = 0;
    for (;;) {
        if (!makeRoom(bytes, filled, pieceBytes, maxBytes)) {
            bytes = {};
            return ECCollectEnd::NoMemory;
        }
        const int64_t got = readPiece(bytes.data() + filled, pieceBytes);
        if (got == 0)
            break;
        if (got < 0) {
            bytes = {};
            return ECCollectEnd::ReadError;
        }
        filled += std::min(size_t(got), pieceBytes);
        if (filled > maxBytes) {
            bytes = {};
            return ECCollectEnd::OverCap;
        }
    }
    bytes.resize(filled);
    return ECCollectEnd::Whole;
}

std::string ECCollectFailure(ECCollectEnd end, size_t maxBytes)
{
    switch (end) {
    case ECCollectEnd::Whole:
        return "";
    case ECCollectEnd::ReadError:
        return "a read error";
    case ECCollectEnd::OverCap:
        return "more than " + std::to_string(maxBytes) + " bytes of samples, too long for a sound effect";
    case ECCollectEnd::NoMemory:
        return "not enough memory for its samples";
    }
    return "";
}
