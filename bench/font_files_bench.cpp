// Hostile bitmap-font files: 20 MB of newlines (refused for its size before it is read), and
// files just under the size cap of newlines, of distinct kerning pairs, of broken lines and of
// one line of millions of fields, each parsed whole. Prints the median time of each and the
// process's peak resident size after each, so that each case is best run on its own.
//
//   font_files_bench [--runs N] [--case NAME]
//
// The files are written into a temporary folder of the bench's own. Files under the cap are
// parsed from their bytes with a 2048-pixel texture limit, as no GL context is made.

#include "CaseOptions.h"
#include "Median.h"
#include "TemporaryFolder.h"

#include "content/labels/LMBMFontConfiguration.h"

#include "Log.h"
#include "foundation/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr const char* kPage = "page id=0 file=\"font.png\"\n";

// Lines made by `line(i)` until the file would pass the font file cap.
std::string filledWith(const std::function<std::string(size_t)>& line)
{
    std::string bytes = kPage;
    for (size_t i = 0;; ++i) {
        const std::string next = line(i);
        if (bytes.size() + next.size() > kLMBMFontFileMaxBytes)
            return bytes;
        bytes += next;
    }
}

std::string kerningPairs()
{
    return filledWith([](size_t i) {
        return "kerning first=" + std::to_string(i / 2048) + " second=" + std::to_string(i % 2048) + " amount=-1\n";
    });
}

std::string brokenLines()
{
    return filledWith([](size_t) { return std::string("char id=65 x=1 y=\n"); });
}

std::string oneLineOfFields()
{
    std::string bytes = kPage + std::string("char id=65");
    bytes.reserve(kLMBMFontFileMaxBytes);
    while (bytes.size() + 2 <= kLMBMFontFileMaxBytes)
        bytes += "=1";
    return bytes;
}

struct Case {
    const char* name;
    std::function<std::string()> bytes;
};

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void readFont(const std::string& path)
{
    std::string bytes;
    if (readWholeFile(path, bytes, nullptr, kLMBMFontFileMaxBytes))
        (void)LMBMFontConfiguration::configurationWithContents(bytes, path, 2048);
    else
        (void)LMBMFontConfiguration::configurationWithFNTFile(path);
}

} // namespace

int main(int argc, char** argv)
{
    const CaseOptions options = parseCaseOptions(argc, argv, 5);
    lmSetLogSink([](std::string_view) {});
    const std::vector<Case> cases = {
        {"20MB-newlines", [] { return std::string(20'000'000, '\n'); }},
        {"newlines-at-cap", [] { return kPage + std::string(kLMBMFontFileMaxBytes - std::strlen(kPage), '\n'); }},
        {"kerning-pairs-at-cap", kerningPairs},
        {"broken-lines-at-cap", brokenLines},
        {"one-line-of-fields", oneLineOfFields},
    };
    const std::filesystem::path folder = scratchFolderOrExit("font_files_bench");
    const std::string path = (folder / "font.fnt").string();
    std::printf("%-24s %12s %14s\n", "case", "median ms", "peak RSS KiB");
    for (const Case& c : cases) {
        if (options.skips(c.name))
            continue;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes();
        std::vector<double> seconds;
        for (int run = 0; run < options.runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            readFont(path);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%-24s %12.1f %14ld\n", c.name, median(seconds) * 1000, peakResidentKilobytes());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
