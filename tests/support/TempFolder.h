#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Death-test children run the test again in a fresh process and end without destroying anything,
// so the folders they make would stay behind. Every folder is made inside this one: the process
// that starts a run makes it and removes it at its exit; its children find it in the environment.
class TempFolderRoot {
public:
    TempFolderRoot()
    {
        if (const char* inherited = std::getenv(kVariable)) {
            path_ = inherited;
            return;
        }
        // Without a temporary folder, each TempFolder fails as it is made, not the whole program.
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (temporary / "grafona-tests-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        // Tests that run a child as another user hand it folders of theirs: it must reach them.
        ::chmod(pattern.c_str(), 0711);
        path_ = pattern;
        owner_ = ::getpid();
        ::setenv(kVariable, path_.c_str(), 1);
    }
    ~TempFolderRoot()
    {
        // A forked child that exits normally runs this too: the folder is its parent's.
        if (owner_ != ::getpid())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolderRoot(const TempFolderRoot&) = delete;
    TempFolderRoot& operator=(const TempFolderRoot&) = delete;

    const std::string& path() const { return path_; }

private:
    static constexpr const char* kVariable = "GRAFONA_TEST_FOLDERS";
    std::string path_;
    pid_t owner_ = 0;  // the process that made the folder, 0 when it was inherited
};

// Made before main, while the process has a single thread to change its environment.
inline const TempFolderRoot tempFolderRoot;

class TempFolder {
public:
    TempFolder()
    {
        const std::filesystem::path root =
            tempFolderRoot.path().empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(tempFolderRoot.path());
        std::string pattern = (root / "grafona-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path target = file(name);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
    }

    // A program the test runs or puts in PATH: written like `write`, then made executable.
    void writeExecutable(const std::string& name, const std::string& bytes) const
    {
        write(name, bytes);
        std::filesystem::permissions(file(name), std::filesystem::perms::owner_all);
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Names of the entries directly inside, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};
