#pragma once
// One road for every log line and every assertion failure.

#include <climits>
#include <functional>
#include <string>
#include <string_view>

// Writes one line to standard error (or to the installed sink). printf-style.
void lmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Engine lines begin "Lumara: ".
#define LUMARALOG(format, ...) lmLog("Lumara: " format __VA_OPT__(,) __VA_ARGS__)

// Replaces where log lines go (tests capture them); an empty function restores standard error.
using LogSink = std::function<void(std::string_view line)>;
void lmSetLogSink(LogSink sink);

// What a log line shows of text from outside (a server's reply or value, a remote list): at most
// `maxCharacters` characters of it, read as UTF-8, with C0 and C1 controls, DEL and the line and
// paragraph separators as spaces, so that it can neither begin log lines of its own nor steer the
// terminal; when cut, "... (N bytes)" gives the whole text's size.
constexpr size_t kLoggedOutsideCharacters = 120;
// A file name (which may hold any byte but '/' and NUL) is shown whole: no path the system takes
// is longer.
constexpr size_t kLoggedPathCharacters = PATH_MAX;
std::string lmLoggable(std::string_view outsideText, size_t maxCharacters = kLoggedOutsideCharacters);
// A path as a log line shows it: whole, but with its control characters as spaces.
inline std::string lmLoggablePath(std::string_view path) { return lmLoggable(path, kLoggedPathCharacters); }
// Whether the text, read as UTF-8, holds a character that lmLoggable shows as a space (bytes that
// are not UTF-8 are not controls: a Latin-1 name has none).
bool lmHasControlCharacters(std::string_view text);

// Counts the lines of one kind that one pass over outside data (a file, a folder, a reply) would
// log, so that the data cannot flood the log: the first `limit` are let through, the rest only
// counted for a closing line.
class LMLogLimit {
public:
    explicit LMLogLimit(size_t limit) : limit_(limit) {}
    // Counts one line; answers whether to log it.
    bool admit() { return ++count_ <= limit_; }
    bool exceeded() const { return count_ > limit_; }
    size_t count() const { return count_; }

private:
    const size_t limit_;
    size_t count_ = 0;
};

// printf into a std::string.
std::string lmFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An assertion that stays enabled in every build. Logs the text with the source file's name and
// line, calls the assertion hook if one is installed, then aborts.
#define LMAssert(condition, format, ...)                                                         \
    do {                                                                                         \
        if (!(condition)) [[unlikely]]                                                           \
            lmAssertionFailed(__FILE__, __LINE__, format __VA_OPT__(,) __VA_ARGS__);             \
    } while (0)

// Formats the text itself: a function that asserts then holds no text of its own, so its
// common path needs no stack frame for one.
[[noreturn, gnu::cold]] void lmAssertionFailed(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Tests install a hook that throws, so they can check the text without a crash. A hook that
// returns normally does not stop the abort.
using AssertionHook = std::function<void(const std::string& text, const char* fileName)>;
void lmSetAssertionHook(AssertionHook hook);
