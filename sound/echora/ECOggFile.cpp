/*
 * Opens the file through the checked file with a byte cap and scans its Ogg headers. It then ends
 * the checked file's recording and refuses the file, with a reason, when the scan's counts pass
 * the class's bounds. Only after that does Tremor open it, through callbacks that read, seek and
 * tell on the checked file. The destructor clears the decoder only when Tremor's open succeeded.
 */
#include "echora/ECOggFile.h"

#include "echora/ECOggHeaderScan.h"

#include <cerrno>
#include <climits>

namespace {

// Why the headers the scan found would cost Tremor too much, or "".
std::string headerRefusal(const ECOggHeaderSizes& sizes)
{
    // streamStarts counts pages flagged as first, and the scan stops once that count passes the
    // bound, so 257 starts are refused here.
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
    // The first bound passed gives the reason: 5000000 setup bytes against 2097152 reads "5000000
    // bytes of setup headers, more than 2097152".
    for (const auto& bound : bounds)
        if (bound.count > bound.most)
            return std::to_string(bound.count) + " " + bound.what + ", more than " + std::to_string(bound.most);
    return {};
}

}  // namespace

ECOggFile::ECOggFile(const std::string& path, size_t maxBytes) : file_(path, maxBytes, openFailure_)
{
    if (!file_.isOpen())
        return;
    const ECOggHeaderSizes headers = ECScanOggHeaders(file_, kMaxChainedStreams, kMaxSetupHeaderBytes);
    file_.endRecording();
    openFailure_ = headerRefusal(headers);
    if (!openFailure_.empty())
        return;
    // Tremor's close does nothing: the file is ours to close, whether Tremor takes it or not.
    const ov_callbacks callbacks = {&ECOggFile::read, &ECOggFile::seek, [](void*) { return 0; }, &ECOggFile::tell};
    // Any result but 0 leaves vorbisOpen_ false while openFailure_ stays empty, so vorbis()
    // answers null.
    vorbisOpen_ = ov_open_callbacks(this, &vorbis_, nullptr, 0, callbacks) == 0;
}

ECOggFile::~ECOggFile()
{
    if (vorbisOpen_)
        ov_clear(&vorbis_);
}

// Tremor tells a read error from the end of the file by errno.
size_t ECOggFile::read(void* into, size_t size, size_t count, void* file)
{
    const long got = static_cast<ECOggFile*>(file)->file_.read(into, size * count);
    if (got < 0)
        errno = EIO;
    // Tremor asks for count items of size bytes: 10 bytes read with size 4 report 2 items. A size
    // of 0 reports 0 without dividing.
    return size == 0 || got < 0 ? 0 : size_t(got) / size;
}

int ECOggFile::seek(void* file, ogg_int64_t offset, int whence)
{
    ECCheckedFile& checked = static_cast<ECOggFile*>(file)->file_;
    ogg_int64_t origin = 0;
    if (whence == SEEK_CUR)
        origin = ogg_int64_t(checked.tell());
    else if (whence == SEEK_END)
        origin = ogg_int64_t(checked.size());
    else if (whence != SEEK_SET)
        return -1;
    // Refuses a target below 0 or past LONG_MAX, which tell must return as a long; with origin
    // 100, an offset of -101 fails.
    if (offset < -origin || offset > LONG_MAX - origin)
        return -1;
    checked.seek(size_t(origin + offset));
    return 0;
}

long ECOggFile::tell(void* file)
{
    return long(static_cast<ECOggFile*>(file)->file_.tell());
}
