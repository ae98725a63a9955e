// The user-dirs file from arbitrary bytes: the input is the user's "user-dirs.dirs", and the
// pictures folder is looked up through it. Whatever the file says, the answer is an absolute
// path of one line, without a NUL.
#include "FuzzSupport.h"

#include "foundation/FileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::silenceLogs();
    static const std::string config = [] {
        const std::string home = fuzz::scratchPath("home");
        const std::string folder = home + "/config";
        std::filesystem::create_directories(folder);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv("GRAFONA_PICTURES_DIR");
        unsetenv("XDG_PICTURES_DIR");
        return folder;
    }();
    fuzz::writeFile(config + "/user-dirs.dirs", data, size);
    const std::string pictures = userPicturesDirectory();
    if (pictures.empty() || pictures.front() != '/')
        fuzz::fail("the pictures folder is not an absolute path");
    if (pictures.find('\0') != std::string::npos || pictures.find('\n') != std::string::npos)
        fuzz::fail("the pictures folder holds a NUL or a line break");
    return 0;
}
