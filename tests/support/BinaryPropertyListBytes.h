#pragma once
// Binary property lists made by hand, object by object, for tests that need one no writer makes.

#include <cstdint>
#include <string>
#include <vector>

inline void appendBigEndian(std::string& bytes, uint64_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

// A binary list of the given encoded objects (object i is referenced as i), with one-byte
// references and offsets of `offsetSize` bytes, whose top object is object 0.
inline std::string binaryList(const std::vector<std::string>& objects, int offsetSize = 1)
{
    std::string bytes = "bplist00";
    std::string offsets;
    for (const auto& object : objects) {
        appendBigEndian(offsets, bytes.size(), offsetSize);
        bytes += object;
    }
    const size_t tableAt = bytes.size();
    bytes += offsets;
    bytes += std::string(6, '\0') + static_cast<char>(offsetSize) + '\1';
    for (uint64_t field : {uint64_t{objects.size()}, uint64_t{0}, uint64_t{tableAt}})
        appendBigEndian(bytes, field, 8);
    return bytes;
}

// A dictionary whose key "k" holds an array of `references` (below 256) references to one data
// object of `dataBytes` bytes: small as a file, each reference a copy once read.
inline std::string sharedDataList(uint32_t dataBytes, int references)
{
    std::string array = std::string("\xAF\x10") + static_cast<char>(references) + std::string(references, '\3');
    std::string data = "\x4F\x12";
    appendBigEndian(data, dataBytes, 4);
    data += std::string(dataBytes, 'x');
    return binaryList({"\xD1\x01\x02", "\x51k", array, data}, 4);
}
