/*
 * Counts the files libsndfile is asked to open that begin with the Ogg signature, then passes each
 * call to the next definition of the same function that the dynamic linker finds. The counter is
 * atomic, so opens made on several threads are counted without a lock.
 */
#include "SndFileOpenSpy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> oggOpens{0};

void countIfOgg(int descriptor)
{
    char magic[4] = {};
    // pread reads at offset 0 without moving the descriptor's position, so the decoder that
    // sf_open_fd hands it to still starts from where the caller left it.
    if (::pread(descriptor, magic, sizeof magic, 0) == sizeof magic && std::memcmp(magic, "OggS", sizeof magic) == 0)
        ++oggOpens;
}

template <class Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

int sndFileOggOpens()
{
    return oggOpens.load();
}

extern "C" SNDFILE* sf_open(const char* path, int mode, SF_INFO* info)
{
    if (int descriptor = ::open(path, O_RDONLY | O_CLOEXEC); descriptor >= 0) {
        countIfOgg(descriptor);
        ::close(descriptor);
    }
    // The next definition is looked up once, on the first call, and kept in a function-local
    // static.
    static const auto next = real<SNDFILE* (*)(const char*, int, SF_INFO*)>("sf_open");
    return next(path, mode, info);
}

extern "C" SNDFILE* sf_open_fd(int descriptor, int mode, SF_INFO* info, int closeDescriptor)
{
    countIfOgg(descriptor);
    static const auto next = real<SNDFILE* (*)(int, int, SF_INFO*, int)>("sf_open_fd");
    return next(descriptor, mode, info, closeDescriptor);
}
