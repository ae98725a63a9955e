/*
 * Formats printf-style text and sends each line, under one lock, to the installed sink or to
 * standard error. An assertion failure logs its text with the file's base name, passes it to a
 * hook copied out under that lock, then aborts. Outside text is decoded from UTF-8, so that
 * control characters can be found or shown as spaces and long text cut.
 */
#include "Log.h"
#include "LMMutex.h"
#include "foundation/Utf8.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One mutex guards both the sink and the hook, so neither can be swapped while a line is being
// written.
LMMutex logMutex;
LogSink logSink LM_GUARDED_BY(logMutex);
AssertionHook assertionHook LM_GUARDED_BY(logMutex);

std::string vformat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // A first pass with no buffer measures the text. It works on a copy because one pass uses up a
    // va_list, and the second pass still needs args.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // size()+1 makes room for the NUL that vsnprintf writes at the end, a slot std::string keeps
    // past its last character.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void writeLine(std::string_view line)
{
    LMLockGuard lock(logMutex);
    if (logSink) {
        logSink(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// What a log line must not carry as it is: C0 and C1 controls, DEL, and the line and paragraph
// separators.
bool isControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string lmFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void lmLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    writeLine(text);
}

void lmSetLogSink(LogSink sink)
{
    LMLockGuard lock(logMutex);
    logSink = std::move(sink);
}

void lmSetAssertionHook(AssertionHook hook)
{
    LMLockGuard lock(logMutex);
    assertionHook = std::move(hook);
}

void lmAssertionFailed(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    const char* name = baseName(file);
    writeLine(lmFormat("*** Assertion failure in %s:%d: %s", name, line, text.c_str()));
    // The hook is copied out and called after unlocking, so a hook that logs through writeLine or
    // throws does not run while holding logMutex.
    AssertionHook hook;
    {
        LMLockGuard lock(logMutex);
        hook = assertionHook;
    }
    if (hook)
        hook(text, name);
    std::abort();
}

bool lmHasControlCharacters(std::string_view text)
{
    const std::u32string characters = decodeUtf8(text);
    return std::any_of(characters.begin(), characters.end(), isControlCharacter);
}

std::string lmLoggable(std::string_view outsideText, size_t maxCharacters)
{
    // One character past the limit tells whether the text is cut; the rest is never decoded.
    const size_t decoded = maxCharacters == std::u32string::npos ? maxCharacters : maxCharacters + 1;
    const std::u32string characters = decodeUtf8(outsideText, decoded);
    std::string shown;
    for (size_t i = 0; i < characters.size() && i < maxCharacters; ++i) {
        const char32_t c = characters[i];
        appendUtf8(shown, isControlCharacter(c) ? U' ' : c);
    }
    // For example, 200 characters with a limit of 120 decode 121, show 120 and then add the whole
    // text's size in bytes.
    if (characters.size() > maxCharacters)
        shown += lmFormat("... (%zu bytes)", outsideText.size());
    return shown;
}
