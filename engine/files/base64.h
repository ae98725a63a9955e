#pragma once
// Base64 decoding (the standard alphabet): characters outside the alphabet are skipped, the
// first "=" ends the text, and a trailing group without "=" is dropped.

#include <cstddef>

// Decodes into a buffer of at least inLength * 3 / 4 + 1 bytes. Answers 0, or 1 when the text
// ends with a single character before "=" (at least 2 bits missing); *outLength is the number
// of bytes written either way.
int base64DecodeInto(const unsigned char* in, size_t inLength, unsigned char* out, size_t* outLength);

// Decodes into a malloc'd buffer that the caller frees. Answers the decoded length, or 0 with
// *out null on an incomplete encoding or a failed allocation.
size_t base64Decode(const unsigned char* in, size_t inLength, unsigned char** out);
