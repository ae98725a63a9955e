/*
 * Finds a folder of resources, reads its Info.plist into a dictionary and an identifier, and
 * answers file lookups that cannot leave that folder. The main bundle is built on first use under
 * a mutex and kept until resetMainBundle drops it. Other bundles are built by bundleWithPath only
 * for existing folders. A lookup joins the root, an optional sub-folder and "name.type", refuses
 * absolute parts and "..", and returns the normalised path only when that file exists.
 */
#include "Bundle.h"

#include "Log.h"
#include "PropertyList.h"
#include "LMMutex.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

LMMutex gMainBundleMutex;
std::unique_ptr<Bundle> gMainBundle LM_GUARDED_BY(gMainBundleMutex);

bool isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

fs::path absolutePath(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    // When canonicalising fails, the path is only made absolute, with its links left unresolved.
    return error ? fs::absolute(path, error) : result;
}

fs::path mainResourceRoot()
{
    if (const char* configured = std::getenv("GRAFONA_RESOURCES"); configured && *configured)
        return configured;
    std::error_code error;
    // Reading /proc/self/exe works only on Linux; without it the search goes straight to the
    // source tree.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // For an executable /opt/app/bin/prog this tries /opt/app/bin/resources, then
        // /opt/app/resources.
        for (const fs::path& candidate : {executable.parent_path() / "resources",
                                         executable.parent_path().parent_path() / "resources"}) {
            if (isDirectory(candidate))
                return candidate;
        }
    }
    // Running from a build folder: the source tree's resources (this file is
    // <source>/platform/foundation/Bundle.cpp).
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
}

// A relative path that stays inside the folder it is joined to.
bool isContainedRelativePath(const std::string& path)
{
    // A zero byte would end the name early at the system call, so the file opened would differ
    // from the one checked.
    if (path.find('\0') != std::string::npos)
        return false;
    const fs::path relative(path);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return false;
    // Any ".." is refused, even "a/../b", which would stay inside.
    for (const auto& component : relative) {
        if (component == "..")
            return false;
    }
    return true;
}

} // namespace

const Bundle& Bundle::mainBundle()
{
    LMLockGuard lock(gMainBundleMutex);
    // The reference handed out dangles once resetMainBundle runs, so callers must not keep it
    // across a reset.
    if (!gMainBundle)
        gMainBundle.reset(new Bundle(absolutePath(mainResourceRoot()).string()));
    return *gMainBundle;
}

void Bundle::resetMainBundle()
{
    LMLockGuard lock(gMainBundleMutex);
    gMainBundle.reset();
}

std::optional<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    if (path.empty() || !isDirectory(path))
        return std::nullopt;
    return Bundle(absolutePath(path).string());
}

Bundle::Bundle(std::string root) : root_(std::move(root))
{
    const std::string infoPath = (fs::path(root_) / kInfoFileName).string();
    // A missing Info.plist leaves the dictionary empty and the identifier "" without a log line.
    if (!fs::exists(infoPath))
        return;
    std::string reason;
    auto info = readPropertyListFile(infoPath, &reason);
    if (!info || !info->dictionary()) {
        lmLog("Bundle: ignoring %s: %s", lmLoggablePath(infoPath).c_str(), info ? "not a dictionary" : reason.c_str());
        return;
    }
    info_ = std::move(*info->dictionary());
    if (auto found = info_.find("BundleIdentifier"); found != info_.end())
        identifier_ = found->second.stringValue();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForResource(name, type, "");
}

std::string Bundle::pathForImage(const std::string& name, const std::string& type) const
{
    std::string path = pathForResource(name, type);
    // Tries the root first, then "images".
    return path.empty() ? pathForResource(name, type, "images") : path;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type, const std::string& directory) const
{
    if (name.empty())
        return "";
    // Both ".png" and "png" give "name.png".
    const std::string extension = type.starts_with('.') ? type.substr(1) : type;
    const std::string fileName = extension.empty() ? name : name + "." + extension;
    // An empty directory passes the check and joins as the root itself.
    if (!isContainedRelativePath(fileName) || !isContainedRelativePath(directory))
        return "";
    const fs::path path = fs::path(root_) / directory / fileName;
    std::error_code error;
    if (!fs::exists(path, error))
        return "";
    // lexically_normal removes the "." parts and doubled separators that the join can leave.
    return path.lexically_normal().string();
}
