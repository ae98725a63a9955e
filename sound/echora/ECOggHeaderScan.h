#pragma once
// What Tremor will keep of an Ogg file's headers, read from the pages before Tremor opens the
// file: how many streams begin, how long their comment and setup headers are, how many comments
// they hold and what their codebooks declare.
#include "echora/ECCheckedFile.h"
#include "echora/ECVorbisCodebooks.h"

#include <cstddef>

struct ECOggHeaderSizes {
    size_t streamStarts = 0;  // first pages of streams
    size_t commentBytes = 0;  // every stream's comment header, together
    size_t comments = 0;      // the comments they hold
    size_t setupBytes = 0;    // every stream's setup header, together
    ECCodebookSizes codebooks;  // the codebooks of those setup headers, while within `mostSetupBytes`
    // The scan met pages of headers that overlap, more of them than the file has bytes, and
    // stopped there.
    bool overlappingPages = false;
};

// Scans `file` from its start as far as it records blocks, stopping once more than `mostStreams`
// streams begin or at overlapping pages, then rewinds it. Setup headers are held to count their
// codebooks while they hold at most `mostSetupBytes` together.
//
// Every capture pattern counts as a stream's start when it is flagged as one, wherever it lies,
// so no stream that Tremor could find by resynchronising is missed; one that a packet holds by
// chance counts too, but an honest file would need hundreds of those to be refused.
//
// A header's bytes are those of every page of its stream that libogg would take: a whole page,
// of version 0, whose checksum holds, wherever it lies. Packets are cut where Tremor cuts them,
// at a lacing value under 255, even across a page Tremor finds out of sequence, so a header is
// never counted shorter than Tremor can read it.
ECOggHeaderSizes ECScanOggHeaders(ECCheckedFile& file, size_t mostStreams, size_t mostSetupBytes);
