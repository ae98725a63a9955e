/*
 * Keeps every name once in a shared buffer and sorts only the offsets into it, so names never move
 * and paths are built only when asked.
 */
#include "FolderNames.h"

#include <algorithm>

std::string FolderNames::path(size_t index) const
{
    const std::string_view entry = name(index);
    std::string joined;
    joined.reserve(folder_.size() + 1 + entry.size());
    return joined.append(folder_).append(1, '/').append(entry);
}

std::vector<std::string> FolderNames::paths() const
{
    std::vector<std::string> all;
    all.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        all.push_back(path(i));
    return all;
}

void FolderNames::add(std::string_view name)
{
    starts_.push_back(names_.size());
    names_.append(name).push_back('\0');
}

void FolderNames::sort()
{
    std::sort(starts_.begin(), starts_.end(), [this](size_t a, size_t b) {
        // Each view ends at its name's zero byte, so names compare by bytes and a prefix comes
        // first: "a", then "ab", then "b".
        return std::string_view(names_.data() + a) < std::string_view(names_.data() + b);
    });
    starts_.shrink_to_fit();
    names_.shrink_to_fit();
}
