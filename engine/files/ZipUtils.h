#pragma once
// Inflating zlib and gzip data in memory and on disk, and reading the engine's own compressed
// container "LMZ!" (big-endian header, then a zlib stream). Every output buffer is malloc'd and
// belongs to the caller.

#include "files/LMFileUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// No inflated result may grow beyond this, so a small hostile file cannot exhaust memory: the
// engine's largest resource, compressed or not.
inline constexpr size_t kLMMaxInflatedLength = kLMMaxResourceFileLength;
// The cap in force: kLMMaxInflatedLength unless lowered. Tests lower it to reach it without
// inflating the full default; 0 restores the default.
size_t lmMaxInflatedLength();
void lmSetMaxInflatedLength(size_t length);
// Output buffers start at least this large, whatever size hint the caller gives.
inline constexpr size_t kLMMinInflateHint = 1024;
// The hint lmInflateMemory uses.
inline constexpr size_t kLMDefaultInflateHint = 256 * 1024;

// Inflates zlib or gzip data (the header tells which). The output buffer starts at the hint
// and doubles as needed, up to `maxLength` (never beyond lmMaxInflatedLength()): a caller that
// knows the size stops a bomb there. Answers the inflated length, or 0 with *out null when the
// data is corrupt, truncated or longer than that.
size_t lmInflateMemoryWithHint(const unsigned char* in, size_t inLength, unsigned char** out, size_t outLengthHint,
                               size_t maxLength = SIZE_MAX);
size_t lmInflateMemory(const unsigned char* in, size_t inLength, unsigned char** out);

// For a compressed file whose content begins with a header that states its size: how long that
// header is, and what the whole may inflate to given it (0, with the reason, refuses the file).
// A bomb then stops where its header's claim ends, not at lmMaxInflatedLength().
struct LMInflateCapFromStart {
    size_t startLength = 0;
    std::function<size_t(const unsigned char* start, std::string& reason)> cap;
};

// Reads a whole gzip file (a file that holds no gzip data is taken as it is) through the checked
// opener (a regular file; a FIFO or device is refused at once). The data is inflated once only
// to count it, and then into one buffer of its length: never beyond lmMaxInflatedLength() nor
// what `capFromStart` allows, so a bomb costs time to scan but no memory. Answers the length,
// or -1 with *out null and the reason when asked: the file cannot be opened, is corrupt or
// truncated, or inflates beyond its cap.
int64_t lmInflateGZipFile(const char* path, unsigned char** out, std::string* reason = nullptr,
                          const LMInflateCapFromStart& capFromStart = {});

// Reads an "LMZ!" file: zlib compression (type 0), version 0 to 2, and a payload that inflates
// to exactly the length the header states (at most lmMaxInflatedLength() and what `capFromStart`
// allows), counted before any output is allocated, as for gzip files. Answers that length, or
// -1 with *out null and the reason when asked.
int64_t lmInflateLMZFile(const char* path, unsigned char** out, std::string* reason = nullptr,
                         const LMInflateCapFromStart& capFromStart = {});
// The same for an LMZ! file already in memory.
int64_t lmInflateLMZData(const unsigned char* data, size_t length, unsigned char** out, std::string* reason = nullptr,
                         const LMInflateCapFromStart& capFromStart = {});
