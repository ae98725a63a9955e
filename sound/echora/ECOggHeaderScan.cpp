#include "echora/ECOggHeaderScan.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An Ogg page: the capture pattern, the version, the flags, the granule position, the serial
// number, the sequence number, the checksum and the count of its segments; then each segment's
// size (its lacing value) and the segments themselves.
constexpr std::string_view kCapturePattern("OggS", 4);
constexpr size_t kVersionOffset = 4;
constexpr size_t kFlagsOffset = 5;
constexpr size_t kSerialOffset = 14;
constexpr size_t kChecksumOffset = 22;
constexpr size_t kSegmentCountOffset = 26;
constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kMostSegments = 255;
constexpr size_t kMaxPageBytes = kPageHeaderBytes + kMostSegments + kMostSegments * 255;
constexpr unsigned char kFirstPageFlag = 0x02;
// A segment shorter than this ends its packet.
constexpr unsigned char kFullSegment = 255;
constexpr size_t kScanPieceBytes = 64 * 1024;
// A comment header: its type and "vorbis", the vendor string's length and the string, then the
// count of comments, each its length and its text. Vendor strings have tens of bytes.
constexpr size_t kVendorLengthOffset = 7;
constexpr size_t kCommentHeaderStartBytes = 1024;

// A Vorbis stream opens with three header packets: identification, comment, setup.
enum HeaderPacket { kIdentification, kComment, kSetup, kHeadersRead };

unsigned char byteAt(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

uint32_t littleEndian32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(byteAt(bytes, at + i)) << (8 * i);
    return value;
}

// The page at the start of `bytes`, or empty when it is not whole there or not of version 0.
std::string_view wholePage(std::string_view bytes)
{
    if (bytes.size() < kPageHeaderBytes || byteAt(bytes, kVersionOffset) != 0)
        return {};
    const size_t headerBytes = kPageHeaderBytes + byteAt(bytes, kSegmentCountOffset);
    if (bytes.size() < headerBytes)
        return {};
    size_t size = headerBytes;
    for (size_t segment = kPageHeaderBytes; segment < headerBytes; ++segment)
        size += byteAt(bytes, segment);
    return size <= bytes.size() ? bytes.substr(0, size) : std::string_view();
}

// The comments of a comment header of `bytes` that starts with `start`: the count it states,
// but no more than it holds at 4 bytes each, and that when the count lies past `start`.
size_t commentCount(std::string_view start, size_t bytes)
{
    const size_t most = bytes / 4;
    if (start.size() < kVendorLengthOffset + 4)
        return most;
    const size_t countOffset = kVendorLengthOffset + 4 + littleEndian32(start, kVendorLengthOffset);
    return start.size() < countOffset + 4 ? most : std::min<size_t>(most, littleEndian32(start, countOffset));
}

// libogg's own check, on a copy of the header since it writes the sum there.
bool checksumHolds(std::string_view page)
{
    unsigned char header[kPageHeaderBytes + kMostSegments];
    const size_t headerBytes = kPageHeaderBytes + byteAt(page, kSegmentCountOffset);
    std::memcpy(header, page.data(), headerBytes);
    ogg_page copy{header, long(headerBytes),
                  reinterpret_cast<unsigned char*>(const_cast<char*>(page.data() + headerBytes)),
                  long(page.size() - headerBytes)};
    ogg_page_checksum_set(&copy);
    return std::memcmp(header + kChecksumOffset, page.data() + kChecksumOffset, 4) == 0;
}

class HeaderScan {
public:
    HeaderScan(size_t mostStreams, size_t mostSetupBytes) : mostStreams_(mostStreams), mostSetupBytes_(mostSetupBytes) {}

    bool done() const { return sizes_.streamStarts > mostStreams_ || sizes_.overlappingPages; }
    const ECOggHeaderSizes& sizes() const { return sizes_; }

    // Every capture pattern in `window` that starts before `end`, `scanned` bytes into the file.
    void examine(std::string_view window, size_t end, size_t scanned)
    {
        for (size_t at = window.find(kCapturePattern); at < end && !done(); at = window.find(kCapturePattern, at + 1))
            examinePage(window.substr(at), scanned);
    }

private:
    // A stream whose header packets are still being read, which of them, and what is kept of it.
    struct Reading {
        explicit Reading(uint32_t streamSerial) : serial(streamSerial) {}

        uint32_t serial;
        HeaderPacket packet = kIdentification;
        size_t packetBytes = 0;
        std::string commentStart;
        std::string setup;
    };

    void examinePage(std::string_view bytes, size_t scanned)
    {
        if (bytes.size() <= kFlagsOffset)
            return;
        const bool first = (byteAt(bytes, kFlagsOffset) & kFirstPageFlag) != 0;
        sizes_.streamStarts += first;
        const std::string_view page = wholePage(bytes);
        if (page.empty())
            return;
        const uint32_t serial = littleEndian32(page, kSerialOffset);
        auto reading = std::find_if(reading_.begin(), reading_.end(), [&](const Reading& stream) { return stream.serial == serial; });
        // A first page in the midst of its stream's headers goes on with them, as Tremor's does.
        if (reading == reading_.end() && !first)
            return;
        // An honest file's pages do not overlap, so their checksums cost no more than its bytes.
        checkedBytes_ += page.size();
        sizes_.overlappingPages = checkedBytes_ > scanned;
        if (sizes_.overlappingPages || !checksumHolds(page))
            return;
        if (reading == reading_.end())
            reading = reading_.emplace(reading_.end(), serial);
        if (!countSegments(page, *reading))
            reading_.erase(reading);
    }

    // Adds the page's segments to the header they belong to; false once the stream's headers end.
    bool countSegments(std::string_view page, Reading& reading)
    {
        const size_t segments = byteAt(page, kSegmentCountOffset);
        size_t segment = kPageHeaderBytes + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t size = byteAt(page, kPageHeaderBytes + i);
            addToHeader(reading, page.substr(segment, size));
            segment += size;
            if (size == kFullSegment)
                continue;
            endHeader(reading);
            if (reading.packet == kHeadersRead)
                return false;
        }
        return true;
    }

    // The setup header is kept whole for its codebooks while the setup headers are within
    // their bound: a file past it is refused for that alone.
    void addToHeader(Reading& reading, std::string_view segment)
    {
        reading.packetBytes += segment.size();
        if (reading.packet == kComment) {
            sizes_.commentBytes += segment.size();
            const size_t room = kCommentHeaderStartBytes - std::min(kCommentHeaderStartBytes, reading.commentStart.size());
            reading.commentStart.append(segment.substr(0, room));
        } else if (reading.packet == kSetup) {
            sizes_.setupBytes += segment.size();
            if (sizes_.setupBytes <= mostSetupBytes_)
                reading.setup.append(segment);
        }
    }

    void endHeader(Reading& reading)
    {
        if (reading.packet == kComment)
            sizes_.comments += commentCount(reading.commentStart, reading.packetBytes);
        else if (reading.packet == kSetup && sizes_.setupBytes <= mostSetupBytes_)
            ECCountCodebooks(reading.setup, sizes_.codebooks);
        reading.packet = HeaderPacket(reading.packet + 1);
        reading.packetBytes = 0;
    }

    const size_t mostStreams_;
    const size_t mostSetupBytes_;
    ECOggHeaderSizes sizes_;
    size_t checkedBytes_ = 0;
    std::vector<Reading> reading_;
};

}  // namespace

ECOggHeaderSizes ECScanOggHeaders(ECCheckedFile& file, size_t mostStreams, size_t mostSetupBytes)
{
    HeaderScan scan(mostStreams, mostSetupBytes);
    // A page is examined once it is whole in the window, or the file holds no more of it.
    std::vector<char> window(kMaxPageBytes + kScanPieceBytes);
    size_t held = 0, scanned = 0;
    for (bool ended = false; !ended && !scan.done();) {
        // While recording, a block fails only when it cannot be read or digested: the file ends there.
        const auto got = size_t(std::max(file.read(window.data() + held, window.size() - held), 0L));
        held += got;
        scanned += got;
        ended = got == 0;
        const size_t examined = ended ? held : held - std::min(held, kMaxPageBytes);
        scan.examine(std::string_view(window.data(), held), examined, scanned);
        std::memmove(window.data(), window.data() + examined, held - examined);
        held -= examined;
    }
    file.seek(0);
    return scan.sizes();
}
