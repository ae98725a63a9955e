#pragma once
// Names of entries of one folder, kept in one buffer and put in byte order: a folder of half a
// million photos costs its names and eight bytes each, not a string (and a path) per entry.
// Filled by one thread; once filled, it does not change, so any thread may read it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FolderNames {
public:
    explicit FolderNames(std::string folder = {}) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view name(size_t index) const { return names_.data() + starts_[index]; }
    // The folder and the name joined, made on each call.
    std::string path(size_t index) const;
    std::vector<std::string> paths() const;

    // A name without zero bytes (as every file name is).
    void add(std::string_view name);
    // Puts the names in byte order and lets spare room go; call once all are added.
    void sort();

private:
    std::string folder_;
    std::string names_;           // each name followed by a zero byte
    std::vector<size_t> starts_;  // where each name begins in `names_`
};
