/*
 * Builds Ogg Vorbis fixtures for tests, either by encoding a real file in a child process or by
 * rewriting existing files page by page. Pages are walked by their segment tables. Header packets
 * are gathered across pages, and each page that is built or edited goes through setPageField, so
 * its checksum is recomputed last. chainedOgg renumbers serials to chain copies of a link.
 * oggWithHeader swaps one header packet and renumbers the page sequence that follows it.
 */
#include "OggFixture.h"

#include "SoundFixtures.h"
#include "foundation/FileSystem.h"

#include <algorithm>
#include <vector>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment this process inherited, passed on to the child in part.
extern char** environ;

namespace {

// Its presence marks a process as the child writer, so only the spawned copy of the binary writes
// a file.
constexpr const char* kWriterVariable = "NV_OGG_FIXTURE_WRITE";

// The child: "path channels rate frames" in the environment, the file written before main runs.
[[maybe_unused]] const bool childWriter = [] {
    // Runs during static initialisation of every process of this binary. Without the variable it
    // does nothing. With it, the process exits before main, so no test ever runs in the child.
    const char* request = std::getenv(kWriterVariable);
    if (!request)
        return false;
    char path[4096] = {};
    int channels = 0, rate = 0, frames = 0;
    // The width 4095 keeps the path inside its buffer with room for the terminator, and a path is
    // cut at its first space. A malformed request exits 2 and a failed write exits 1.
    if (std::sscanf(request, "%4095s %d %d %d", path, &channels, &rate, &frames) != 4)
        _exit(2);
    _exit(writeSoundFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, channels, frames, rate) ? 0 : 1);
}();

// libvorbis's file, found through a function that Tremor does not have.
std::string libvorbisPath()
{
    // dladdr names the shared object that holds the symbol. If it cannot be found, the soname is
    // used for LD_PRELOAD instead.
    void* symbol = dlsym(RTLD_DEFAULT, "vorbis_analysis_init");
    Dl_info info{};
    if (!symbol || !dladdr(symbol, &info) || !info.dli_fname)
        return "libvorbis.so.0";
    return info.dli_fname;
}

// An Ogg page: a header of 27 bytes ending with the count of its segments, their sizes, then
// their bytes. The serial number and the checksum are little-endian.
constexpr size_t kPageHeaderBytes = 27;
// Byte offsets within the 27-byte page header.
constexpr size_t kVersionOffset = 4;
constexpr size_t kFlagsOffset = 5;
constexpr size_t kSerialOffset = 14;
constexpr size_t kSequenceOffset = 18;
constexpr size_t kChecksumOffset = 22;
constexpr size_t kSegmentCountOffset = 26;
constexpr char kContinuedFlag = 0x01;
constexpr char kFirstPageFlag = 0x02;
constexpr size_t kFullSegment = 255;

size_t pageSize(const std::string& bytes, size_t page)
{
    // Example: a page of 2 segments of 255 and 10 bytes spans 27 + 2 + 265 = 294 bytes.
    const auto segments = static_cast<unsigned char>(bytes[page + kSegmentCountOffset]);
    size_t size = kPageHeaderBytes + segments;
    for (size_t i = 0; i < segments; ++i)
        size += static_cast<unsigned char>(bytes[page + kPageHeaderBytes + i]);
    return size;
}

// The page checksum: CRC-32 of polynomial 0x04C11DB7, most significant bit first, over the page
// with its checksum field zero.
uint32_t pageChecksum(const char* page, size_t size)
{
    // Starts at zero with no final inversion, over the whole page including its body.
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(static_cast<unsigned char>(page[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void putLittleEndian32(char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

uint32_t littleEndian32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Sets a little-endian field of the page at `page`, then its checksum.
void setPageField(std::string& bytes, size_t page, size_t offset, uint32_t value)
{
    char* header = bytes.data() + page;
    putLittleEndian32(header + offset, value);
    // The CRC covers the checksum field itself, so that field must be zero before the sum is
    // taken.
    putLittleEndian32(header + kChecksumOffset, 0);
    putLittleEndian32(header + kChecksumOffset, pageChecksum(header, pageSize(bytes, page)));
}

// Appends a page of granule position 0 holding `body`, cut into segments of the sizes `lacing`.
void appendPage(std::string& out, char version, char flags, uint32_t serial, uint32_t sequence, const std::string& lacing,
                const std::string& body)
{
    const size_t page = out.size();
    out.append("OggS", 4);
    out.append(kPageHeaderBytes - 4, '\0');
    out[page + kVersionOffset] = version;
    out[page + kFlagsOffset] = flags;
    // The count is one byte, so `lacing` must hold at most 255 sizes.
    out[page + kSegmentCountOffset] = static_cast<char>(lacing.size());
    putLittleEndian32(out.data() + page + kSerialOffset, serial);
    out += lacing;
    out += body;
    // The checksum is only valid once the lacing and body are in place, since pageSize reads them.
    setPageField(out, page, kSequenceOffset, sequence);
}

// Lays `packets` out on pages of up to 255 segments from sequence number `sequence`, the first
// page flagged `firstFlags`; answers the next sequence number.
uint32_t appendPackets(std::string& out, const std::vector<std::string>& packets, uint32_t serial, uint32_t sequence, char firstFlags)
{
    std::string lacing, body;
    char flags = firstFlags;
    auto endPage = [&] {
        appendPage(out, 0, flags, serial, sequence++, lacing, body);
        // A page whose last segment is full leaves its packet unfinished, so the next page is
        // flagged as a continuation.
        flags = static_cast<unsigned char>(lacing.back()) == kFullSegment ? kContinuedFlag : 0;
        lacing.clear();
        body.clear();
    };
    for (const std::string& packet : packets) {
        // A packet ends only with a segment under 255 bytes, so one of 510 bytes is laced as 255,
        // 255, 0, and an empty packet as a single 0.
        for (size_t at = 0;; at += kFullSegment) {
            const size_t size = std::min(kFullSegment, packet.size() - at);
            lacing += static_cast<char>(size);
            body.append(packet, at, size);
            if (lacing.size() == kFullSegment)
                endPage();
            if (size < kFullSegment)
                break;
        }
    }
    if (!lacing.empty())
        endPage();
    return sequence;
}

// Reads the header packets of the Ogg file `file` into `headers`; answers where the pages after
// them start, or 0 when they do not read.
size_t readHeaders(const std::string& file, std::vector<std::string>& headers)
{
    // The last entry is always the packet being filled. A segment under 255 bytes ends it and
    // opens the next, and the one left open is dropped afterwards.
    headers.assign(1, {});
    size_t page = 0;
    // Whole pages are read until kOggHeaders packets are complete, so `page` lands at the start of
    // the page after the last header.
    for (; page + kPageHeaderBytes <= file.size() && headers.size() <= kOggHeaders; page += pageSize(file, page)) {
        const size_t segments = static_cast<unsigned char>(file[page + kSegmentCountOffset]);
        size_t body = page + kPageHeaderBytes + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t size = static_cast<unsigned char>(file[page + kPageHeaderBytes + i]);
            headers.back().append(file, body, size);
            body += size;
            if (size < kFullSegment)
                headers.emplace_back();
        }
    }
    headers.pop_back();
    // If another packet also ends on the page that completes the headers, the count passes
    // kOggHeaders and the answer is 0.
    return headers.size() == kOggHeaders ? page : 0;
}

} // namespace

std::string chainedOgg(const std::string& linkPath, size_t links)
{
    std::string link;
    if (!readWholeFile(linkPath, link))
        return {};
    std::string chained;
    chained.reserve(link.size() * links);
    // Each copy takes serial number `copy`, from 1 to `links`, so every link is a separate logical
    // stream. The result is empty when the file does not read or `links` is 0.
    for (size_t copy = 1; copy <= links; ++copy) {
        for (size_t page = 0; page + kPageHeaderBytes <= link.size(); page += pageSize(link, page)) {
            const size_t start = chained.size();
            chained.append(link, page, pageSize(link, page));
            setPageField(chained, start, kSerialOffset, static_cast<uint32_t>(copy));
        }
    }
    return chained;
}

std::string oggPages(const std::vector<std::string>& packets, uint32_t serial, bool first)
{
    std::string out;
    // Sequence numbers start at 0, and only the first page can carry the first-page flag.
    appendPackets(out, packets, serial, 0, first ? kFirstPageFlag : 0);
    return out;
}

std::string oggPage(char version, uint32_t serial, const std::string& lacing, const std::string& body)
{
    std::string out;
    // A single page with no flags and sequence number 0.
    appendPage(out, version, 0, serial, 0, lacing, body);
    return out;
}

std::string oggHeader(const std::string& path, size_t header)
{
    std::string file;
    std::vector<std::string> headers;
    // `header` must index one of the kOggHeaders packets. The result is empty when the file or its
    // headers do not read.
    return readWholeFile(path, file) && readHeaders(file, headers) ? headers[header] : std::string();
}

std::string oggWithHeader(const std::string& path, size_t header, const std::string& packet)
{
    std::string file;
    std::vector<std::string> headers;
    if (!readWholeFile(path, file))
        return {};
    size_t page = readHeaders(file, headers);
    if (page == 0)
        return {};
    headers[header] = packet;
    // The serial number is taken from the file's first page.
    const uint32_t serial = littleEndian32(file, kSerialOffset);
    std::string out;
    // The identification packet goes alone on the first page. The comment and setup packets go on
    // the following pages, which may number differently from the originals.
    uint32_t sequence = appendPackets(out, {headers[0]}, serial, 0, kFirstPageFlag);
    sequence = appendPackets(out, {headers[1], headers[2]}, serial, sequence, 0);
    for (; page + kPageHeaderBytes <= file.size(); page += pageSize(file, page)) {
        const size_t start = out.size();
        out.append(file, page, pageSize(file, page));
        // Later pages keep their bytes but continue the new sequence numbering.
        setPageField(out, start, kSequenceOffset, sequence++);
    }
    return out;
}

bool writeOggFixture(const std::string& path, int channels, int rate, double seconds)
{
    // The frame count is truncated, so 8000 Hz for 0.1 s gives 800 frames.
    const int frames = static_cast<int>(rate * seconds);
    std::vector<std::string> settings = {
        std::string(kWriterVariable) + "=" + path + " " + std::to_string(channels) + " " + std::to_string(rate) + " " + std::to_string(frames),
        "LD_PRELOAD=" + libvorbisPath(),
        "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
    };
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    // Inherited copies of the three variables set above are dropped, so the child sees only the
    // values set here.
    for (char** inherited = environ; *inherited; ++inherited) {
        const std::string_view entry(*inherited);
        if (!entry.starts_with("LD_PRELOAD=") && !entry.starts_with("ASAN_OPTIONS=") && !entry.starts_with(kWriterVariable))
            environment.push_back(*inherited);
    }
    environment.push_back(nullptr);

    // The child is this same test binary, which writes the file in its static initialiser.
    std::string self = "/proc/self/exe";
    char* arguments[] = {self.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return false;
    int status = 0;
    // Success requires the child to exit normally with status 0.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
