#include "DesktopApplications.h"

#include "foundation/FileSystem.h"

#include "Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// key -> value of one group of an ini-style freedesktop file.
using Group = std::map<std::string, std::string>;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The items of a list, trimmed, each once in the order of its first mention: a list may name
// one item any number of times, and what is done per item must not be done again for it.
std::vector<std::string> distinctItems(std::string_view text, char separator)
{
    std::vector<std::string> items;
    std::unordered_set<std::string_view> seen;  // views into `text`
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        const std::string_view item = trimmed(text.substr(start, end - start));
        if (!item.empty() && seen.insert(item).second)
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

// One folder from `variable`, else `fallback` under the home folder.
std::string homeFolder(const char* variable, const char* fallback)
{
    if (std::string value = environment(variable); !value.empty())
        return value;
    return homeDirectory() + fallback;
}

std::vector<std::string> folderList(const char* variable, const char* fallback)
{
    std::vector<std::string> folders = distinctItems(environment(variable), ':');
    return folders.empty() ? distinctItems(fallback, ':') : folders;
}

// The folders that may hold mimeapps.list, highest precedence first, and the subset that also
// holds `.desktop` entries.
struct Level {
    std::string folder;
    bool holdsEntries = false;
};

std::vector<Level> levels()
{
    std::vector<Level> result{{homeFolder("XDG_CONFIG_HOME", "/.config"), false}};
    for (const std::string& folder : folderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        result.push_back({folder, false});
    result.push_back({homeFolder("XDG_DATA_HOME", "/.local/share") + "/applications", true});
    for (const std::string& folder : folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        result.push_back({folder + "/applications", true});
    return result;
}

// Desktop entries and association lists are small text files; a larger file is none of them.
constexpr size_t kMaxDesktopFileBytes = size_t(4) << 20;
// Files of one query that are skipped with a line each; a desktop may hold many odd ones.
constexpr size_t kMaxLoggedSkippedFiles = 8;

// The groups of a freedesktop file. A missing file has none; so has an unreadable or odd one (a
// FIFO, a device, a huge file), which is logged, and reading it never waits.
std::map<std::string, Group> readGroups(const std::string& path, LMLogLimit& skipped)
{
    std::map<std::string, Group> groups;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return groups;
    std::string text;
    std::string reason;
    if (!readWholeFile(path, text, &reason, kMaxDesktopFileBytes)) {
        if (skipped.admit())
            lmLog("DesktopApplications: skipping %s: %s", lmLoggablePath(path).c_str(), reason.c_str());
        return groups;
    }
    std::istringstream in(text);
    Group* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        line = std::string(trimmed(line));
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &groups[line.substr(1, line.size() - 2)];
            continue;
        }
        const size_t equals = line.find('=');
        if (current && equals != std::string::npos)
            current->emplace(trimmed(std::string_view(line).substr(0, equals)),
                             trimmed(std::string_view(line).substr(equals + 1)));
    }
    return groups;
}

// The escapes of a string value: \s \n \t \r \\.
std::string unescapedValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        static const std::map<char, char> escapes{{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto found = escapes.find(next);
        out += found != escapes.end() ? std::string(1, found->second) : std::string{'\\', next};
    }
    return out;
}

struct ExecToken {
    std::string text;
    bool quoted = false;
};

// The Exec line's arguments: blanks separate them, double quotes group them and, inside quotes,
// a backslash escapes one of " ` $ \. None for an unclosed quote or another escape.
std::optional<std::vector<ExecToken>> execTokens(const std::string& exec)
{
    std::vector<ExecToken> tokens;
    std::optional<ExecToken> current;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ' || c == '\t') {
            if (current)
                tokens.push_back(*current);
            current.reset();
            continue;
        }
        if (c != '"') {
            (current ? *current : current.emplace()).text += c;
            continue;
        }
        ExecToken& token = current ? *current : current.emplace();
        token.quoted = true;
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\') {
                if (i + 1 == exec.size() || std::string("\"`$\\").find(exec[i + 1]) == std::string::npos)
                    return std::nullopt;
                ++i;
            }
            token.text += exec[i];
        }
        if (i == exec.size())
            return std::nullopt;
    }
    if (current)
        tokens.push_back(*current);
    return tokens;
}

// Every `.desktop` file under `folder` by its desktop file id (sub-folders joined with "-").
std::map<std::string, std::string> entriesIn(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != ".desktop")
            continue;
        std::string id = fs::relative(it->path(), folder, error).string();
        std::replace(id.begin(), id.end(), '/', '-');
        entries.emplace(id, it->path().string());
    }
    return entries;
}

// One `.desktop` file; none when it is no shown application (wrong type, Hidden, no Exec).
std::optional<DesktopEntry> readEntry(const std::string& path, const std::string& id, LMLogLimit& skipped)
{
    std::map<std::string, Group> groups = readGroups(path, skipped);
    Group& group = groups["Desktop Entry"];
    if (group["Type"] != "Application" || group["Hidden"] == "true" || group["Exec"].empty())
        return std::nullopt;
    return DesktopEntry{id, path, unescapedValue(group["Name"]), group["Exec"], unescapedValue(group["Icon"]),
                        distinctItems(group["MimeType"], ';')};
}

// Collects the programs for one type in order, each once.
class TypeQuery {
public:
    explicit TypeQuery(std::string mimeType) : mimeType_(std::move(mimeType))
    {
        for (const Level& level : levels_) {
            if (!level.holdsEntries)
                continue;
            for (const auto& [id, path] : entriesIn(level.folder))
                installed_.emplace(id, path);  // the first folder holding an id wins
        }
    }

    std::vector<DesktopEntry> run()
    {
        std::vector<std::map<std::string, Group>> lists;
        for (const Level& level : levels_)
            lists.push_back(readGroups(level.folder + "/mimeapps.list", skipped_));
        for (auto& groups : lists)
            addIds(groups["Default Applications"]);
        for (size_t i = 0; i < levels_.size(); ++i)
            addLevelAssociations(levels_[i], lists[i]);
        if (skipped_.exceeded())
            lmLog("DesktopApplications: skipped %zu files in all", skipped_.count());
        return std::move(found_);
    }

private:
    void addLevelAssociations(const Level& level, std::map<std::string, Group>& groups)
    {
        addIds(groups["Added Associations"]);
        for (const std::string& id : distinctItems(groups["Removed Associations"][mimeType_], ';'))
            removed_.insert(id);
        if (!level.holdsEntries)
            return;
        for (const auto& [id, path] : entriesIn(level.folder)) {
            if (installed_[id] != path || seen_.count(id) || removed_.count(id))
                continue;
            if (std::optional<DesktopEntry> entry = readEntry(path, id, skipped_);
                entry && std::count(entry->mimeTypes.begin(), entry->mimeTypes.end(), mimeType_))
                add(std::move(*entry));
        }
    }

    void addIds(Group& group)
    {
        for (const std::string& id : distinctItems(group[mimeType_], ';')) {
            if (seen_.count(id) || removed_.count(id) || !installed_.count(id))
                continue;
            if (std::optional<DesktopEntry> entry = readEntry(installed_[id], id, skipped_))
                add(std::move(*entry));
        }
    }

    void add(DesktopEntry entry)
    {
        if (seen_.insert(entry.id).second)
            found_.push_back(std::move(entry));
    }

    const std::string mimeType_;
    const std::vector<Level> levels_ = levels();
    std::map<std::string, std::string> installed_;
    std::set<std::string> removed_;
    std::set<std::string> seen_;
    std::vector<DesktopEntry> found_;
    LMLogLimit skipped_{kMaxLoggedSkippedFiles};
};

} // namespace

std::optional<std::vector<std::string>> DesktopEntry::commandForFile(const std::string& file) const
{
    const std::optional<std::vector<ExecToken>> tokens = execTokens(unescapedValue(exec));
    if (!tokens || tokens->empty())
        return std::nullopt;
    std::vector<std::string> argv;
    bool tookFile = false;
    for (const ExecToken& token : *tokens) {
        if (token.quoted) {
            argv.push_back(token.text);
            continue;
        }
        if (token.text == "%i") {
            if (!icon.empty())
                argv.insert(argv.end(), {"--icon", icon});
            continue;
        }
        std::string argument;
        bool onlyCodes = true;
        for (size_t i = 0; i < token.text.size(); ++i) {
            if (token.text[i] != '%') {
                argument += token.text[i];
                onlyCodes = false;
                continue;
            }
            if (++i == token.text.size())
                return std::nullopt;
            switch (token.text[i]) {
            case 'f': case 'F': case 'u': case 'U': argument += file; tookFile = true; break;
            case 'c': argument += name; break;
            case 'k': argument += path; break;
            case '%': argument += '%'; onlyCodes = false; break;
            case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;  // deprecated: dropped
            default: return std::nullopt;
            }
        }
        if (!argument.empty() || !onlyCodes)
            argv.push_back(argument);
    }
    if (!tookFile || argv.empty())
        return std::nullopt;
    return argv;
}

std::vector<DesktopEntry> DesktopApplications::applicationsForType(const std::string& mimeType)
{
    return TypeQuery(mimeType).run();
}

bool DesktopApplications::hasHandlerForScheme(const std::string& scheme)
{
    return !scheme.empty() && !applicationsForType("x-scheme-handler/" + scheme).empty();
}
