#pragma once
// Ogg Vorbis test files. libsndfile's Vorbis encoder cannot run in a process that has Tremor
// loaded (its vorbis_* calls bind to Tremor's same-named functions and crash), so the file is
// written by a child run of this test program with libvorbis preloaded ahead of Tremor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes a sine of `seconds` at `rate` with amplitude 0.5; false when the child failed.
bool writeOggFixture(const std::string& path, int channels, int rate, double seconds);

// The Ogg file at `linkPath` `links` times over, each copy's pages given the serial number of its
// place (1, 2, ...): a chained file. Tremor tells chained streams apart by their serial numbers;
// copies that keep theirs read as one broken stream. Empty when the file cannot be read.
std::string chainedOgg(const std::string& linkPath, size_t links);

// Pages of the stream `serial` holding `packets`, numbered from 0; the first flagged as the
// stream's first when `first`.
std::string oggPages(const std::vector<std::string>& packets, uint32_t serial, bool first);

// A page of the stream `serial`, of `version` (libogg takes only 0), holding `body` cut into
// segments of the sizes `lacing`, its checksum set.
std::string oggPage(char version, uint32_t serial, const std::string& lacing, const std::string& body);

// A Vorbis stream's header packets: identification, comment, setup.
inline constexpr size_t kOggHeaders = 3;

// The header packet `header` (0 identification, 1 comment, 2 setup) of the Ogg file at `path`;
// empty when the file cannot be read.
std::string oggHeader(const std::string& path, size_t header);

// The Ogg file at `path` with `packet` in place of its header packet `header`: the headers laid
// out on pages again, the pages after them numbered on. Empty when the file cannot be read.
std::string oggWithHeader(const std::string& path, size_t header, const std::string& packet);
