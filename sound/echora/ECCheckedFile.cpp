#include "echora/ECCheckedFile.h"

#include "foundation/FileSystem.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace {

// Fetched once: OpenSSL looks an algorithm up by name each time a legacy one is used.
const EVP_MD* sha256()
{
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

}  // namespace

void ECCheckedFile::ContextFreer::operator()(EVP_MD_CTX* context) const
{
    EVP_MD_CTX_free(context);
}

ECCheckedFile::ECCheckedFile(const std::string& path, size_t mostBytes, std::string& failure)
    : stream_(openFileStreamForReading(path, &failure, mostBytes)), mostBytes_(mostBytes), held_(kBlockBytes),
      context_(EVP_MD_CTX_new())
{
}

ECCheckedFile::~ECCheckedFile()
{
    if (stream_)
        std::fclose(stream_);
}

long ECCheckedFile::read(void* into, size_t bytes)
{
    auto* out = static_cast<unsigned char*>(into);
    size_t done = 0;
    while (done < bytes && (position_ < size_ || recordsAt(position_))) {
        if (!hold(position_ / kBlockBytes))
            return done > 0 ? long(done) : -1;
        const size_t offset = position_ % kBlockBytes;
        // The file ended in the block just recorded.
        if (offset >= heldBytes_)
            break;
        const size_t count = std::min(bytes - done, heldBytes_ - offset);
        std::memcpy(out + done, held_.data() + offset, count);
        done += count;
        position_ += count;
    }
    return long(done);
}

// Blocks are recorded in order, each but the last whole.
bool ECCheckedFile::recordsAt(size_t position) const
{
    return recording_ && position == size_ && size_ % kBlockBytes == 0 && size_ < mostBytes_;
}

// Reads `block` into the buffer, records its digest or checks it; false when it is not as recorded.
bool ECCheckedFile::hold(size_t block)
{
    if (block == heldBlock_)
        return true;
    heldBlock_ = kNoBlock;
    const size_t start = block * kBlockBytes;
    const bool recorded = block < digests_.size();
    const size_t wanted = std::min(kBlockBytes, (recorded ? size_ : mostBytes_) - start);
    heldBytes_ = ::fseeko(stream_, off_t(start), SEEK_SET) == 0 ? std::fread(held_.data(), 1, wanted, stream_) : 0;
    Digest digest;
    if (!digestHeld(digest))
        return false;
    if (recorded && (heldBytes_ != wanted || digest != digests_[block]))
        return false;
    if (!recorded && heldBytes_ > 0) {
        digests_.push_back(digest);
        size_ += heldBytes_;
    }
    heldBlock_ = block;
    return true;
}

bool ECCheckedFile::digestHeld(Digest& digest)
{
    unsigned int length = 0;
    return context_ && EVP_DigestInit_ex2(context_.get(), sha256(), nullptr) == 1 &&
           EVP_DigestUpdate(context_.get(), held_.data(), heldBytes_) == 1 &&
           EVP_DigestFinal_ex(context_.get(), digest.data(), &length) == 1 && length == digest.size();
}
