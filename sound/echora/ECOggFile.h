#pragma once
// An Ogg Vorbis file opened for Tremor through the checked opener. Tremor keeps a stream's
// headers in memory however long they are, so the file is refused past a size cap and is read
// no further than the cap even when it grows while open. It keeps every chained stream's headers
// too, so a file chaining more than kMaxChainedStreams streams, or whose headers together pass
// their bounds, is refused before Tremor reads it.
#include <tremor/ivorbisfile.h>

#include <cstddef>
#include <cstdio>
#include <string>

class ECOggFile {
public:
    // This many short chained streams cost Tremor 15 MB and 0.07 s to open, 25 MB and 0.3 s to
    // play through (14 000 cost 800 MB and 2.8 s to open); an album chains a few dozen.
    static constexpr size_t kMaxChainedStreams = 256;
    // Tremor expands a setup header's codebooks into decode tables, 2 MiB of them into 38 MB and
    // 0.3 s. An encoder's setup header has a few KB (4 KB for stereo at 44.1 kHz, some tens at
    // most), so 256 chained streams fit twice over in this bound on their sum.
    static constexpr size_t kMaxSetupHeaderBytes = size_t(2) << 20;
    // Tremor keeps each comment in a block of its own: 4 MiB of empty comments cost 48 MB and
    // 0.13 s. A comment header honestly holds cover art: a picture of 3 MB takes 4 MB in it.
    static constexpr size_t kMaxCommentHeaderBytes = size_t(4) << 20;

    ECOggFile(const std::string& path, size_t maxBytes);
    ~ECOggFile();
    ECOggFile(const ECOggFile&) = delete;
    ECOggFile& operator=(const ECOggFile&) = delete;

    // The decoder; null when the file did not open, or held no Ogg Vorbis stream.
    OggVorbis_File* vorbis() { return vorbisOpen_ ? &vorbis_ : nullptr; }
    // Why the file could not be opened: the checked opener's words ("larger than N bytes", ...)
    // or "more than 256 chained streams", "overlapping header pages", "N bytes of setup headers,
    // more than M" (or comment headers), or "" when it opened, whatever Tremor then made of it.
    const std::string& openFailure() const { return openFailure_; }

private:
    static size_t read(void* into, size_t size, size_t count, void* file);
    static int seek(void* file, ogg_int64_t offset, int whence);
    static long tell(void* file);

    std::FILE* stream_ = nullptr;
    size_t maxBytes_ = 0;
    long position_ = 0;
    std::string openFailure_;
    OggVorbis_File vorbis_{};
    bool vorbisOpen_ = false;
};
