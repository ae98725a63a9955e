#pragma once
// File helpers the platform's stores share: the user's data folder and atomic replacement.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Replaces the file at `path` with `bytes` so that a reader sees either the old or the whole new
// content, even across a crash and with other threads or processes saving to the same path:
// unique temporary file in the same folder, flushed to disk, renamed over the target, folder
// flushed. On failure the target is untouched, no temporary file remains, and the reason is
// logged. A replaced file keeps its permission bits; new files are owner-only (0600). Temporary
// files that saves interrupted by a crash left in the folder are removed once they are stale.
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes);
[[nodiscard]] inline bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads a whole file; answers false, with the reason when asked, when it cannot be opened or read.
[[nodiscard]] bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr);
