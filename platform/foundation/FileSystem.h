#pragma once
// File helpers the platform's stores share: the user's data folder and atomic replacement.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The user's home folder: $HOME if set, else the one the user database gives the user, else the
// current folder (logged once). The folders below that default to places under it use this one.
std::string homeDirectory();

// The folder for the user's data: $GRAFONA_DATA_DIR if set, else $XDG_DATA_HOME/grafona, else
// ~/.local/share/grafona. Read from the environment on every call; not created here.
std::string userDataDirectory();

// The folder that all of the maker's programs share (their keychain group): $GRAFONA_SHARED_DIR if
// set, else $XDG_DATA_HOME/ostrevan, else ~/.local/share/ostrevan. Read on every call; not created here.
std::string sharedDataDirectory();

// The application's documents: "Documents" in the user's data folder. Not created here.
std::string userDocumentsDirectory();

// The user's pictures folder: $GRAFONA_PICTURES_DIR if set, else $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of the user-dirs file ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"),
// else ~/Pictures. Read on every call; not created here.
std::string userPicturesDirectory();

// Creates the folder and its missing parents (new ones owner-only). Answers whether it exists.
[[nodiscard]] bool makeDirectories(const std::string& path);

// Who may read a file that a save creates; a replaced file always keeps its own permission bits.
enum class NewFileMode {
    OwnerOnly,  // 0600: settings, stores and caches of the program
    UserUmask,  // what the user's umask gives: pictures and messages the user keeps and shares
};

// Replaces the file at `path` with `bytes` so that a reader sees either the old or the whole new
// content, even across a crash and with other threads or processes saving to the same path:
// unique temporary file in the same folder, flushed to disk, renamed over the target, folder
// flushed. On failure the target is untouched, no temporary file remains, and the reason is
// logged. Temporary files that saves interrupted by a crash left in the folder are removed.
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes,
                                       NewFileMode mode = NewFileMode::OwnerOnly);
[[nodiscard]] inline bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                              NewFileMode mode = NewFileMode::OwnerOnly)
{
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode);
}

// Gives the file at `from` the name `to` unless a file holds that name (false with errno EEXIST);
// false with errno for the other failures.
[[nodiscard]] bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Writes `bytes` as a new file in `folder` under the first of the names `nameForAttempt(0)`,
// `nameForAttempt(1)`, ... (up to `attempts`) that no file holds, never replacing one, even when
// other processes save into the folder at once. The name appears only when the file is whole and
// flushed to disk, as with writeFileAtomically. Answers the new file's path, or "" (logged).
[[nodiscard]] std::string writeNewFileAtomically(const std::string& folder,
                                                 const std::function<std::string(int attempt)>& nameForAttempt,
                                                 int attempts, std::string_view bytes, NewFileMode mode);

// Removes the temporary files that saves interrupted by a crash or a kill left in `folder`. A save
// in progress holds a lock on its temporary file, so other processes' live saves keep theirs.
void removeUnfinishedSaves(const std::string& folder);

// Opens a file from outside for reading: only a regular file of at most `maxBytes` is opened, and
// a FIFO or device at the path never blocks the caller. Answers the descriptor (blocking,
// close-on-exec), or -1 with the reason when asked ("not a regular file", "larger than N bytes"
// or the system's words for the error) and errno: the error that failed the open, or 0 for a file
// refused for its type or size. A reader that must not go past `maxBytes` in a file that grows
// while open stops there itself.
[[nodiscard]] int openFileForReading(const std::string& path, std::string* reason = nullptr, size_t maxBytes = SIZE_MAX);

// The same, as a stdio stream for libraries that read one; null with the reason and errno.
[[nodiscard]] std::FILE* openFileStreamForReading(const std::string& path, std::string* reason = nullptr,
                                                  size_t maxBytes = SIZE_MAX);

// Reads the first `count` bytes of a regular file (see openFileForReading), fewer when the file is
// shorter; answers false, with the reason when asked, when it cannot be opened or read.
[[nodiscard]] bool readFileStart(const std::string& path, size_t count, std::string& bytes,
                                 std::string* reason = nullptr);

// Reads a whole regular file (see openFileForReading); answers false, with the reason when asked,
// when it cannot be opened or read, holds more than `maxBytes`, or yields more bytes than its size
// states (a pseudo-file of the system, which states none, is read no further than one byte).
[[nodiscard]] bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr,
                                 size_t maxBytes = SIZE_MAX);

// One entry of a folder, met while it is listed (see forEachFolderEntry); valid during the visit
// only. Its type is read when asked, from what the listing told where it can (no look at the
// entry itself), and follows symbolic links: both are false for an entry whose type cannot be
// read (a dangling or looping link, one into a folder that may not be searched).
class FolderEntry {
public:
    std::string_view name() const { return name_; }
    bool isDirectory() const { return kind() == Kind::Directory; }
    bool isRegularFile() const { return kind() == Kind::RegularFile; }

private:
    enum class Kind : uint8_t { NotRead, Unreadable, Directory, RegularFile, Other };
    friend void forEachFolderEntry(const std::string&, const std::function<void(const FolderEntry&)>&, std::string*);
    FolderEntry(int folder, const char* name, unsigned char listedType);
    Kind kind() const;

    int folder_;
    std::string_view name_;
    mutable Kind kind_ = Kind::NotRead;
};

// Calls `visit` with each entry of `folder` in the order the system gives, hidden ones included
// ("." and ".." left out), keeping none of them: a listing costs the same memory whatever the
// folder holds. Never throws: an entry that cannot be read is met with no type, and a listing the
// system breaks off keeps what came before. `problem`, when given, receives why the folder cannot
// be listed, or "" when it can or does not exist (an empty folder, as far as its reader is concerned).
void forEachFolderEntry(const std::string& folder, const std::function<void(const FolderEntry&)>& visit,
                        std::string* problem = nullptr);
