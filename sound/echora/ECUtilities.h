#pragma once
// Path helpers shared by the sound engine and the long audio sources.
#include <string>

class ECUtilities {
public:
    // An absolute path is returned as it is; a relative one is looked up in the main bundle
    // (its last component the file name, the others its folder). "" when the bundle does not
    // hold it, so a relative path never reaches outside the resource folder.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};
