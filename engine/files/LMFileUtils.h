#pragma once
// Reading whole files and turning resource names into paths, preferring the "-hd" variants
// of files at content scale 2.

#include <cstddef>
#include <cstdint>
#include <string>

// No texture data file the engine reads, plain or inflated, is larger: a full mipmapped 4096 x
// 4096 texture of 32-bit pixels takes 85 MiB.
inline constexpr size_t kLMMaxResourceFileLength = size_t{128} << 20;

// Reads the whole file into a malloc'd buffer that the caller frees, through the checked opener
// (a regular file; a FIFO or device is refused at once). Answers the length, or -1 with *out set
// to null and the reason when asked: the file cannot be opened, is not a regular file, holds
// more than `maxLength` bytes, or cannot be read in full.
int64_t lmLoadFileIntoMemory(const char* path, unsigned char** out, size_t maxLength = kLMMaxResourceFileLength,
                             std::string* reason = nullptr);

// At content scale 2, drops every "-hd" from the last path component (cache keys stay the same
// at both scales); otherwise answers the path unchanged.
std::string lmRemoveHDSuffixFromFile(const std::string& path);

class LMFileUtils {
public:
    LMFileUtils() = delete;

    // A relative path is looked up in the application bundle; an absolute one is kept. Either
    // way the "-hd" variant is preferred at content scale 2.
    static std::string fullPathFromRelativePath(const std::string& relativePath);
    // At content scale 2, the "-hd" variant of the path when such a file exists ("a.pvr.gz"
    // tries "a-hd.pvr.gz"); otherwise the path itself.
    static std::string getDoubleResolutionImage(const std::string& path);
};
