#pragma once
// A file as it was first read. Its bytes are read in blocks, each whole into one buffer, and each
// block's digest is recorded the first time it is read; a block read again is handed on only while
// its digest holds, so bytes rewritten in place after that first reading are read as an error,
// never as themselves. Once recording ends, the file ends where the recorded blocks do, however
// it grows.
#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ECCheckedFile {
public:
    // A block's digest costs some 50 us, little beside decoding the seconds of sound it holds;
    // the digests of a file at the 64 MiB cap take 32 KB.
    static constexpr size_t kBlockBytes = size_t(64) << 10;

    // Opens `path` through the checked opener, to record blocks from its start as far as
    // `mostBytes`; `failure` says why it could not be opened.
    ECCheckedFile(const std::string& path, size_t mostBytes, std::string& failure);
    ~ECCheckedFile();
    ECCheckedFile(const ECCheckedFile&) = delete;
    ECCheckedFile& operator=(const ECCheckedFile&) = delete;

    bool isOpen() const { return stream_ != nullptr; }

    // Reads up to `bytes` into `into` from the position on and moves past them. Answers how many
    // were read, fewer only at the end of the file or before a block that is not as recorded, and
    // -1 when none could be read for that.
    long read(void* into, size_t bytes);
    // Any position: past the end the file holds nothing.
    void seek(size_t position) { position_ = position; }
    size_t tell() const { return position_; }
    // The bytes recorded so far.
    size_t size() const { return size_; }
    // From now on no block is recorded.
    void endRecording() { recording_ = false; }

private:
    using Digest = std::array<unsigned char, 32>;
    struct ContextFreer {
        void operator()(EVP_MD_CTX* context) const;
    };

    bool recordsAt(size_t position) const;
    bool hold(size_t block);
    bool digestHeld(Digest& digest);

    static constexpr size_t kNoBlock = ~size_t(0);

    std::FILE* const stream_;
    const size_t mostBytes_;
    bool recording_ = true;
    size_t size_ = 0;
    size_t position_ = 0;
    std::vector<Digest> digests_;
    std::vector<unsigned char> held_;
    size_t heldBlock_ = kNoBlock;
    size_t heldBytes_ = 0;
    std::unique_ptr<EVP_MD_CTX, ContextFreer> context_;
};
