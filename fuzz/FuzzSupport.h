#pragma once
// What several fuzz targets share. Header only: every .cpp in fuzz/ becomes a target of its own.

#include "Log.h"
#include "gl/GLContext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz {

// A property the target checks does not hold: said on the error stream, then a crash the fuzzer
// keeps the input of.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Log lines would bury the fuzzer's own output.
inline void silenceLogs()
{
    static const bool silenced = (lmSetLogSink([](std::string_view) {}), true);
    (void)silenced;
}

// An assertion the engine makes on purpose, thrown so that a target can tell it from a crash.
struct Assertion {
    std::string text;
};

inline void throwOnAssertions()
{
    static const bool installed =
        (lmSetAssertionHook([](const std::string& text, const char*) { throw Assertion{text}; }), true);
    (void)installed;
}

// A path in a folder of this process, removed at exit. The folder's name is kept for the whole
// run (never destroyed), so that the exit handler can still use it.
inline std::string scratchPath(const std::string& name)
{
    static const std::filesystem::path* folder = [] {
        auto* path = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("fuzz-" + std::to_string(getpid())));
        std::filesystem::create_directories(*path);
        std::atexit([] { std::filesystem::remove_all(*folder); });
        return path;
    }();
    return (*folder / name).string();
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A current GL context for the whole run (kept, never destroyed), for targets that make
// textures; aborts without one, since the target would then test nothing.
inline void makeGLContextCurrent()
{
    static const LMRef<GLContext>* context = [] {
        auto* made = new LMRef<GLContext>(GLContext::create());
        if (!*made || !(*made)->makeCurrent())
            std::abort();
        return made;
    }();
    (void)context;
}

} // namespace fuzz
