#include "echora/ECOggFile.h"

#include "echora/ECOggHeaderScan.h"
#include "foundation/FileSystem.h"

#include <algorithm>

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

ECOggFile::ECOggFile(const std::string& path, size_t maxBytes) : maxBytes_(maxBytes)
{
    stream_ = openFileStreamForReading(path, &openFailure_, maxBytes);
    if (!stream_)
        return;
    openFailure_ = headerRefusal(ECScanOggHeaders(stream_, maxBytes, kMaxChainedStreams, kMaxSetupHeaderBytes));
    if (!openFailure_.empty())
        return;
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
