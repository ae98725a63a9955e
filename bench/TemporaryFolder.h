#pragma once
// The system's temporary folder, where a benchmark writes its files. One that cannot be used (a
// TMPDIR naming a missing folder) ends the benchmark with a line saying so, not an uncaught
// exception; call it before the benchmark sets anything up.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <system_error>

#include <unistd.h>

inline std::filesystem::path temporaryFolderOrExit(const char* benchmark)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        const char* named = std::getenv("TMPDIR");
        std::fprintf(stderr, "%s: no temporary folder to write into (TMPDIR is %s): %s\n", benchmark,
                     named ? named : "unset", error.message().c_str());
        std::exit(1);
    }
    return folder;
}

// A folder of this run's own in the temporary folder, made here: `<temporary>/<benchmark>-<pid>`.
inline std::filesystem::path scratchFolderOrExit(const char* benchmark)
{
    std::filesystem::path folder = temporaryFolderOrExit(benchmark) / (std::string(benchmark) + "-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", benchmark, folder.c_str(), error.message().c_str());
        std::exit(1);
    }
    return folder;
}
