#pragma once
// An Ogg Vorbis file opened for Tremor through the checked opener. Tremor keeps a stream's
// headers in memory however long they are, so the file is refused past a size cap. It keeps every
// chained stream's headers too, so a file chaining more than kMaxChainedStreams streams, or whose
// headers together pass their bounds, is refused before Tremor reads it. Tremor reads only the
// bytes the scan of its headers read, as they were then: bytes appended after the scan, or
// rewritten in place, before Tremor opens the file or while it plays, would escape every bound.
// Tremor sees the file end where the scan stopped reading, and a read error where its bytes changed.
#include "echora/ECCheckedFile.h"
#include "echora/ECVorbisCodebooks.h"

#include <tremor/ivorbisfile.h>

#include <cstddef>
#include <string>

class ECOggFile {
public:
    // This many short chained streams cost Tremor 15 MB and 0.07 s to open, 25 MB and 0.3 s to
    // play through (14 000 cost 800 MB and 2.8 s to open); an album chains a few dozen.
    static constexpr size_t kMaxChainedStreams = 256;
    // Tremor holds a setup header whole while it reads it, as the scan before it does to count
    // its codebooks. An encoder's setup header has a few KB (4 KB for stereo at 44.1 kHz, some
    // tens at most), so 256 chained streams fit twice over in this bound on their sum.
    static constexpr size_t kMaxSetupHeaderBytes = size_t(2) << 20;
    // Tremor holds a comment header's text twice while it reads it: 4 MiB cost 9 MB. A comment
    // header honestly holds cover art: a picture of 3 MB takes 4 MB in it.
    static constexpr size_t kMaxCommentHeaderBytes = size_t(4) << 20;
    // Tremor keeps each comment in a block of its own, some 40 bytes besides its text: 4 MiB of
    // empty comments would cost 48 MB. A file has tens.
    static constexpr size_t kMaxComments = 65536;
    // Tremor builds every stream's codebooks as it opens the file, at a cost that follows what
    // they declare rather than their bytes: 8 bytes for each entry, 90 ns for each entry with a
    // codeword, 4 bytes and 20 ns for each vector value. A mono or stereo setup header of libvorbis,
    // the only streams the engines play, declares at most 11 800 entries, 4 900 codewords and
    // 8 500 values, so 256 chained streams of those fit (6 channels at top quality declare 86 099
    // values); a file at every bound, its comments too, costs 61 MB and 0.27 s. Tremor builds a
    // codebook's decoder with about 8 bytes of stack for each entry, so a codebook of 2^20
    // entries overflows a thread's 8 MiB and crashes the process; libvorbis's largest has 6561.
    static constexpr ECCodebookSizes kMaxCodebooks = {
        .entries = size_t(4) << 20, .codewords = size_t(3) << 19, .values = size_t(4) << 20, .largest = size_t(1) << 16};

    ECOggFile(const std::string& path, size_t maxBytes);
    ~ECOggFile();
    ECOggFile(const ECOggFile&) = delete;
    ECOggFile& operator=(const ECOggFile&) = delete;

    // The decoder; null when the file did not open, or held no Ogg Vorbis stream.
    OggVorbis_File* vorbis() { return vorbisOpen_ ? &vorbis_ : nullptr; }
    // Why the file could not be opened: the checked opener's words ("larger than N bytes", ...)
    // or "more than 256 chained streams", "overlapping header pages", "N bytes of setup headers,
    // more than M" (or of comment headers, comments, codewords, ...), or "" when it opened,
    // whatever Tremor then made of it.
    const std::string& openFailure() const { return openFailure_; }

private:
    static size_t read(void* into, size_t size, size_t count, void* file);
    static int seek(void* file, ogg_int64_t offset, int whence);
    static long tell(void* file);

    std::string openFailure_;  // before the file, which says there why it could not be opened
    ECCheckedFile file_;
    OggVorbis_File vorbis_{};
    bool vorbisOpen_ = false;
};
