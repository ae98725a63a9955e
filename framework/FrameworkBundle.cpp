/*
 * Finds the framework's resource bundle by taking a non-empty environment override, or else the
 * kFolderName folder next to the loaded shared library. It accepts the folder only when its bundle
 * identifier equals kIdentifier.
 */
#include "FrameworkBundle.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The folder the framework's shared library was loaded from.
std::filesystem::path libraryFolder()
{
    // dladdr on a function of this library gives the file it was loaded from. A failure or a
    // missing name gives an empty path.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::string resourceFolder()
{
    // An empty variable counts as unset and falls through to the library's folder.
    if (const char* configured = std::getenv("GRAFONA_FRAMEWORK_RESOURCES"); configured && *configured)
        return configured;
    return (libraryFolder() / FrameworkBundle::kFolderName).string();
}

}  // namespace

std::optional<Bundle> FrameworkBundle::find()
{
    std::optional<Bundle> bundle = Bundle::bundleWithPath(resourceFolder());
    if (!bundle || bundle->bundleIdentifier() != kIdentifier)
        return std::nullopt;
    return bundle;
}
