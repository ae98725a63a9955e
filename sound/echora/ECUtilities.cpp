#include "echora/ECUtilities.h"

#include "foundation/Bundle.h"

std::string ECUtilities::fullPathFromRelativePath(const std::string& relPath)
{
    if (!relPath.empty() && relPath.front() == '/')
        return relPath;
    std::string::size_type slash = relPath.rfind('/');
    std::string directory = slash == std::string::npos ? "" : relPath.substr(0, slash);
    std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    // The bundle refuses names that climb out of it; nothing relative resolves anywhere else.
    return Bundle::mainBundle().pathForResource(name, "", directory);
}
