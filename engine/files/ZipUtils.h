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
// knows the size stops a bomb there. One zlib stream or gzip member is inflated; what follows it
// is ignored. Answers the inflated length, or 0 with *out null when the data is corrupt,
// truncated or longer than that.
size_t lmInflateMemoryWithHint(const unsigned char* in, size_t inLength, unsigned char** out, size_t outLengthHint,
                               size_t maxLength = SIZE_MAX);
size_t lmInflateMemory(const unsigned char* in, size_t inLength, unsigned char** out);

// For a compressed file whose content begins with a header that states its own length: how long
// that header is, and the whole length it states (0, with the reason, refuses the file). Only that
// much is inflated, and whatever follows is ignored, as it is after the end of a plain file's
// content: a bomb stops where its header's claim ends, not at lmMaxInflatedLength().
struct LMInflatedLengthFromStart {
    size_t startLength = 0;
    std::function<size_t(const unsigned char* start, std::string& reason)> length;
};

// Reads a whole gzip file (a file that holds no gzip data is taken as it is) through the checked
// opener (a regular file; a FIFO or device is refused at once). Members that follow one another
// are inflated in turn, as zlib's own gzip file reader does, and whatever follows the last is
// ignored. The data is inflated once only to count it, and then into one buffer of its length:
// never beyond lmMaxInflatedLength() nor what `lengthFromStart` states, so a bomb costs time to
// scan but no memory. Answers the length, or -1 with *out null and the reason when asked: the
// file cannot be opened, is corrupt or truncated, or inflates beyond the cap.
int64_t lmInflateGZipFile(const char* path, unsigned char** out, std::string* reason = nullptr,
                          const LMInflatedLengthFromStart& lengthFromStart = {});

// Reads an "LMZ!" file: zlib compression (type 0), version 0 to 2, and a payload that inflates
// to exactly the length the header states (at most lmMaxInflatedLength()), counted before any
// output is allocated, as for gzip files. Where `lengthFromStart` states less, only that much is
// inflated and the rest ignored. Answers that length, or -1 with *out null and the reason when
// asked.
int64_t lmInflateLMZFile(const char* path, unsigned char** out, std::string* reason = nullptr,
                         const LMInflatedLengthFromStart& lengthFromStart = {});
// The same for an LMZ! file already in memory.
int64_t lmInflateLMZData(const unsigned char* data, size_t length, unsigned char** out, std::string* reason = nullptr,
                         const LMInflatedLengthFromStart& lengthFromStart = {});
