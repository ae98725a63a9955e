#include "echora/ECOggFile.h"

#include "foundation/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Every chained stream begins with a page flagged as its first: the capture pattern, the version
// byte, then the flags.
constexpr std::string_view kCapturePattern("OggS", 4);
constexpr size_t kFlagsOffset = 5;
constexpr char kFirstPageFlag = 0x02;
constexpr size_t kScanPieceBytes = 64 * 1024;

// Counts the first pages of streams in the first `maxBytes` of `stream`, stopping once past
// `most`, then rewinds it. Every capture pattern counts, wherever it lies, so no stream that
// Tremor could find is missed; one that a packet holds by chance counts too, but an honest file
// would need hundreds of those to be refused.
size_t countStreamStarts(std::FILE* stream, size_t maxBytes, size_t most)
{
    // A pattern cut by the end of a piece is kept for the next, and counted there.
    std::vector<char> buffer(kFlagsOffset + kScanPieceBytes);
    size_t kept = 0, scanned = 0, starts = 0;
    while (starts <= most && scanned < maxBytes) {
        const size_t got = std::fread(buffer.data() + kept, 1, std::min(kScanPieceBytes, maxBytes - scanned), stream);
        if (got == 0)
            break;
        scanned += got;
        const std::string_view piece(buffer.data(), kept + got);
        for (size_t at = piece.find(kCapturePattern); at != piece.npos && at + kFlagsOffset < piece.size();
             at = piece.find(kCapturePattern, at + 1))
            starts += (piece[at + kFlagsOffset] & kFirstPageFlag) != 0;
        kept = std::min(piece.size(), kFlagsOffset);
        std::memmove(buffer.data(), piece.data() + piece.size() - kept, kept);
    }
    std::rewind(stream);
    return starts;
}

}  // namespace

ECOggFile::ECOggFile(const std::string& path, size_t maxBytes) : maxBytes_(maxBytes)
{
    stream_ = openFileStreamForReading(path, &openFailure_, maxBytes);
    if (!stream_)
        return;
    if (countStreamStarts(stream_, maxBytes, kMaxChainedStreams) > kMaxChainedStreams) {
        openFailure_ = "more than " + std::to_string(kMaxChainedStreams) + " chained streams";
        return;
    }
    // Tremor's close does nothing: the stream is ours to close, whether Tremor takes it or not.
    const ov_callbacks callbacks = {&ECOggFile::read, &ECOggFile::seek, [](void*) { return 0; }, &ECOggFile::tell};
    vorbisOpen_ = ov_open_callbacks(this, &vorbis_, nullptr, 0, callbacks) == 0;
}

ECOggFile::~ECOggFile()
{
    if (vorbisOpen_)
        ov_clear(&vorbis_);
    if (stream_)
        std::fclose(stream_);
}

size_t ECOggFile::read(void* into, size_t size, size_t count, void* file)
{
    auto& self = *static_cast<ECOggFile*>(file);
    if (size == 0 || self.position_ < 0)
        return 0;
    const size_t left = self.maxBytes_ - std::min(self.maxBytes_, size_t(self.position_));
    const size_t got = std::fread(into, size, std::min(count, left / size), self.stream_);
    self.position_ += long(got * size);
    return got;
}

int ECOggFile::seek(void* file, ogg_int64_t offset, int whence)
{
    auto& self = *static_cast<ECOggFile*>(file);
    if (::fseeko(self.stream_, off_t(offset), whence) != 0)
        return -1;
    self.position_ = long(::ftello(self.stream_));
    return 0;
}

long ECOggFile::tell(void* file)
{
    return static_cast<ECOggFile*>(file)->position_;
}
