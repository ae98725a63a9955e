#pragma once
// Path helpers shared by the sound engine and the long audio sources.
#include <string>

class ECUtilities {
public:
    // An absolute path is returned as it is; a relative one is looked up in the main bundle
    // (its last component the file name, the others its folder) and returned unchanged when the
    // bundle does not hold it.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};
