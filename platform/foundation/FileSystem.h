#pragma once
// File helpers the platform's stores share: the user's data folder and atomic replacement.

#include <string>
#include <string_view>

// The folder for the user's data: $GRAFONA_DATA_DIR if set, else $XDG_DATA_HOME/grafona, else
// ~/.local/share/grafona. Read from the environment on every call; not created here.
std::string userDataDirectory();

// The user's pictures folder: $GRAFONA_PICTURES_DIR if set, else $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of the user-dirs file ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"),
// else ~/Pictures. Read on every call; not created here.
std::string userPicturesDirectory();

// Creates the folder and its missing parents (new ones owner-only). Answers whether it exists.
[[nodiscard]] bool makeDirectories(const std::string& path);

// Replaces the file at `path` with `bytes` so that a reader sees either the old or the whole new
// content, even across a crash: temporary file in the same folder, flushed to disk, renamed over
// the target, folder flushed. On failure the target is untouched, no temporary file remains, and
// the reason is logged. New files are owner-only (0600).
[[nodiscard]] bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; answers false when it cannot be opened or read.
[[nodiscard]] bool readWholeFile(const std::string& path, std::string& bytes);
