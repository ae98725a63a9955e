#include "echora/ECOggFile.h"

#include "echora/ECOggHeaderScan.h"
#include "foundation/FileSystem.h"

#include <algorithm>
#include <climits>

namespace {

// Why the headers the scan found would cost Tremor too much, or "".
std::string headerRefusal(const ECOggHeaderSizes& sizes)
{
    if (sizes.streamStarts > ECOggFile::kMaxChainedStreams)
        return "more than " + std::to_string(ECOggFile::kMaxChainedStreams) + " chained streams";
    if (sizes.overlappingPages)
        return "overlapping header pages";
    const ECCodebookSizes& most = ECOggFile::kMaxCodebooks;
    const struct {
        size_t count, most;
        const char* what;
    } bounds[] = {
        {sizes.setupBytes, ECOggFile::kMaxSetupHeaderBytes, "bytes of setup headers"},
        {sizes.commentBytes, ECOggFile::kMaxCommentHeaderBytes, "bytes of comment headers"},
        {sizes.comments, ECOggFile::kMaxComments, "comments"},
        {sizes.codebooks.largest, most.largest, "entries in a codebook"},
        {sizes.codebooks.entries, most.entries, "codebook entries"},
        {sizes.codebooks.codewords, most.codewords, "codewords"},
        {sizes.codebooks.values, most.values, "codebook values"},
    };
    for (const auto& bound : bounds)
        if (bound.count > bound.most)
            return std::to_string(bound.count) + " " + bound.what + ", more than " + std::to_string(bound.most);
    return {};
}

}  // namespace

ECOggFile::ECOggFile(const std::string& path, size_t maxBytes)
{
    stream_ = openFileStreamForReading(path, &openFailure_, maxBytes);
    if (!stream_)
        return;
    const ECOggHeaderSizes headers = ECScanOggHeaders(stream_, maxBytes, kMaxChainedStreams, kMaxSetupHeaderBytes);
    openFailure_ = headerRefusal(headers);
    if (!openFailure_.empty())
        return;
    extent_ = long(headers.scannedBytes);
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
    if (size == 0)
        return 0;
    const auto left = size_t(self.extent_ - std::min(self.extent_, self.position_));
    const size_t got = std::fread(into, size, std::min(count, left / size), self.stream_);
    self.position_ += long(got * size);
    return got;
}

int ECOggFile::seek(void* file, ogg_int64_t offset, int whence)
{
    auto& self = *static_cast<ECOggFile*>(file);
    long origin = 0;
    if (whence == SEEK_CUR)
        origin = self.position_;
    else if (whence == SEEK_END)
        origin = self.extent_;
    else if (whence != SEEK_SET)
        return -1;
    if (offset < -origin || offset > LONG_MAX - origin || ::fseeko(self.stream_, off_t(origin + offset), SEEK_SET) != 0)
        return -1;
    self.position_ = long(origin + offset);
    return 0;
}

long ECOggFile::tell(void* file)
{
    return static_cast<ECOggFile*>(file)->position_;
}
