#pragma once
// Reading whole files and turning resource names into paths, preferring the "-hd" variants
// of files at content scale 2.

#include <cstdint>
#include <string>

// Reads the whole file into a malloc'd buffer that the caller frees. Answers the length, or -1
// with *out set to null when the file cannot be opened, is not a regular file, or cannot be read
// in full.
int64_t lmLoadFileIntoMemory(const char* path, unsigned char** out);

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
