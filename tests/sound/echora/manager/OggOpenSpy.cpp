/*
 * Stands in front of Tremor's ov_open_callbacks: a step queued by beforeNextOggOpen runs on the
 * next open only, then every call goes on to the next definition the dynamic linker finds.
 */
#include "OggOpenSpy.h"

#include <tremor/ivorbisfile.h>

#include <dlfcn.h>

#include <utility>

namespace {

std::function<void()> pendingStep;

} // namespace

void beforeNextOggOpen(std::function<void()> step)
{
    pendingStep = std::move(step);
}

extern "C" int ov_open_callbacks(void* source, OggVorbis_File* vorbis, const char* initial, long initialBytes,
                                 ov_callbacks callbacks)
{
    // The step is cleared before it runs, so an open made from inside the step runs no step.
    if (pendingStep)
        std::exchange(pendingStep, nullptr)();
    using Open = int (*)(void*, OggVorbis_File*, const char*, long, ov_callbacks);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "ov_open_callbacks"));
    return next(source, vorbis, initial, initialBytes, callbacks);
}
