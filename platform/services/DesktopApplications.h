#pragma once
// The desktop's record of which installed programs open which MIME types and URL schemes, read
// from the freedesktop files: `mimeapps.list` (defaults, added and removed associations) in the
// config and data folders, and the `.desktop` entries with their `MimeType=` and `Exec=` lines.
// The folders come from $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME and $XDG_DATA_DIRS
// (or their standard defaults), read on every question so a program installed meanwhile counts.

#include <optional>
#include <string>
#include <vector>

// One installed program as its `.desktop` file describes it.
struct DesktopEntry {
    std::string id;    // the desktop file id, e.g. "org.example.Viewer.desktop"
    std::string path;  // the file it was read from
    std::string name;  // Name=
    std::string exec;  // Exec=, still with its field codes
    std::string icon;  // Icon=
    std::vector<std::string> mimeTypes;

    // The argument vector that opens `file` (an absolute path) with this program: the Exec line
    // split by its quoting rules, %f %F %u %U replaced by the path as one argument, %i %c %k
    // expanded, %% a percent. None when the line is malformed or takes no file.
    std::optional<std::vector<std::string>> commandForFile(const std::string& file) const;
};

namespace DesktopApplications {

// The programs that open `mimeType` ("image/jpeg", "x-scheme-handler/https"), the user's
// defaults first, then the added associations, then every other program that declares the type;
// each once, removed associations left out.
std::vector<DesktopEntry> applicationsForType(const std::string& mimeType);

// Whether some installed program takes URLs of `scheme` ("x-scheme-handler/<scheme>").
bool hasHandlerForScheme(const std::string& scheme);

} // namespace DesktopApplications
