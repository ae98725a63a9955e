#include "echora/ECOggFile.h"
#include "echora/ECStreamDecoder.h"

#include "OggFixture.h"
#include "OggOpenSpy.h"
#include "SoundFixtures.h"
#include "VorbisHeaders.h"
#include "foundation/FileSystem.h"

#include <cerrno>
#include <fstream>

namespace {

// Tremor keeps every chained stream's headers: a file chaining more streams than the bound is
// refused before Tremor reads it, one at the bound opens with all of them.
TEST(OggFile, ChainedStreamsPastTheBoundAreRefused)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.01));
    const std::string chained = folder.file("chained.ogg");
    const struct {
        size_t streams;
        std::string failure;  // "": opens
    } cases[] = {
        {ECOggFile::kMaxChainedStreams, ""},
        {ECOggFile::kMaxChainedStreams + 1, "more than 256 chained streams"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.streams);
        ASSERT_TRUE(writeFileAtomically(chained, chainedOgg(link, c.streams)));
        ECOggFile ogg(chained, ECStreamDecoder::kMaxOggFileBytes);
        EXPECT_EQ(ogg.openFailure(), c.failure);
        EXPECT_EQ(ogg.vorbis() ? ov_streams(ogg.vorbis()) : 0, c.failure.empty() ? long(c.streams) : 0);
    }
}

// `ogg`, a fixture, with `pages` after its identification page: 58 bytes, as a Vorbis
// identification packet has 30.
std::string withPagesAfterIdentification(const std::string& ogg, const std::string& pages)
{
    constexpr size_t identificationPageBytes = 58;
    return ogg.substr(0, identificationPageBytes) + pages + ogg.substr(identificationPageBytes);
}

// A page header of the stream in `ogg`, then `lacing`: the count of segments and their sizes. Its
// checksum field is zero, so libogg passes over the page.
std::string forgedPageHeader(const std::string& ogg, const std::string& lacing)
{
    std::string header("OggS\0\0", 6);
    header.append(8, '\0');     // granule position
    header.append(ogg, 14, 4);  // serial number
    header.append(8, '\0');     // sequence number, checksum
    return header + lacing;
}

// Writes `bytes` to `path` and opens it: `failure` is why it is refused, or "" when it opens.
void expectOpening(const std::string& path, const std::string& bytes, const std::string& failure)
{
    ASSERT_TRUE(writeFileAtomically(path, bytes));
    ECOggFile ogg(path, ECStreamDecoder::kMaxOggFileBytes);
    EXPECT_EQ(ogg.openFailure(), failure);
    EXPECT_EQ(ogg.vorbis() != nullptr, failure.empty());
}

// Tremor keeps every stream's comment header and expands its setup header into decode tables:
// a file whose headers together pass their bounds is refused before Tremor reads it, wherever
// Tremor would find them.
TEST(OggFile, HeadersPastTheirBoundsAreRefused)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.01));
    constexpr size_t comment = 1, setup = 2;
    // The link's header padded with zeros, which Tremor reads past, to `bytes`.
    auto withHeaderOf = [&](size_t header, size_t bytes) {
        std::string packet = oggHeader(link, header);
        packet.resize(bytes, '\0');
        return oggWithHeader(link, header, packet);
    };
    const size_t setupBound = ECOggFile::kMaxSetupHeaderBytes, commentBound = ECOggFile::kMaxCommentHeaderBytes;
    const std::string halfSetup = folder.file("half.ogg");
    ASSERT_TRUE(writeFileAtomically(halfSetup, withHeaderOf(setup, setupBound / 2 + 1)));
    const std::string longSetup = withHeaderOf(setup, setupBound + 1);
    const std::string setupRefusal = "2097153 bytes of setup headers, more than 2097152";
    // Two segments of a byte, which would end the comment and setup headers at once.
    const std::string forgedEnd = forgedPageHeader(longSetup, "\2\1\1") + "ab";
    // Pages that claim the next ones as their body, the most a page may hold (255 segments of
    // 255 bytes): checking all their sums would cost far more than reading the file.
    std::string overlapping;
    for (int page = 0; page < 16; ++page)
        overlapping += forgedPageHeader(longSetup, std::string(256, '\xff'));
    const struct {
        const char* name;
        std::string bytes;
        std::string failure;  // "": opens
    } cases[] = {
        {"a setup header at the bound", withHeaderOf(setup, setupBound), ""},
        {"a setup header past it", longSetup, setupRefusal},
        {"a comment header at the bound", withHeaderOf(comment, commentBound), ""},
        {"a comment header past it", withHeaderOf(comment, commentBound + 1),
         "4194305 bytes of comment headers, more than 4194304"},
        {"two streams' setup headers, together past it", chainedOgg(halfSetup, 2),
         "2097154 bytes of setup headers, more than 2097152"},
        {"behind a byte that Tremor skips", "x" + longSetup, setupRefusal},
        {"behind a forged page", withPagesAfterIdentification(longSetup, forgedEnd), setupRefusal},
        {"behind overlapping pages", withPagesAfterIdentification(longSetup, overlapping), "overlapping header pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), setupBound);
        expectOpening(folder.file("headers.ogg"), c.bytes, c.failure);
    }
}

// Tremor builds every stream's codebooks as it opens a file, at a cost that follows what they
// declare rather than their bytes, and keeps each comment apart: a file declaring more than the
// bounds is refused before Tremor reads it, however short its headers.
TEST(OggFile, CodebooksAndCommentsPastTheirBoundsAreRefused)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.01));
    constexpr size_t comment = 1, setup = 2;
    // After a codebook of 2 entries, whose 2 codewords every count below includes.
    auto withCodebooks = [&](const std::vector<VorbisCodebooks>& codebooks) {
        return oggWithHeader(link, setup, vorbisSetupHeader(codebooks));
    };
    const std::string halfCodewords = folder.file("half.ogg");
    ASSERT_TRUE(writeFileAtomically(halfCodewords, withCodebooks({{.copies = 13, .entries = 65536}})));
    const struct {
        const char* name;
        std::string bytes;
        std::string failure;  // "": opens
    } cases[] = {
        {"a codebook of the most entries", withCodebooks({{.entries = 65536}}), ""},
        {"a codebook of more", withCodebooks({{.entries = 65537}}), "65537 entries in a codebook, more than 65536"},
        {"codewords past the bound", withCodebooks({{.copies = 25, .entries = 65536}}),
         "1638402 codewords, more than 1572864"},
        {"two streams' codewords, together past it", chainedOgg(halfCodewords, 2),
         "1703940 codewords, more than 1572864"},
        {"entries past the bound",
         withCodebooks({{.copies = 64, .entries = 65536, .codewords = VorbisCodebooks::Codewords::FirstTwo}}),
         "4194306 codebook entries, more than 4194304"},
        // Each codeword maps to 8 values, from a lattice of 4 values in each dimension (4^8 = 65536).
        {"vector values past the bound",
         withCodebooks({{.copies = 8, .entries = 65536, .dimensions = 8, .values = VorbisCodebooks::Values::Lattice}}),
         "4194336 codebook values, more than 4194304"},
        {"the most comments", oggWithHeader(link, comment, vorbisCommentHeader(65536)), ""},
        {"comments past the bound", oggWithHeader(link, comment, vorbisCommentHeader(65537)),
         "65537 comments, more than 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        expectOpening(folder.file("headers.ogg"), c.bytes, c.failure);
    }
}

// A file is read no further than its cap, even when it grows between the checked open and
// Tremor's: a stream appended then is not seen.
TEST(OggFile, AFileGrowingWhileOpenIsReadOnlyToItsCap)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.1));
    const std::string two = chainedOgg(link, 2);
    const std::string path = folder.file("growing.ogg");
    ASSERT_TRUE(writeFileAtomically(path, std::string_view(two).substr(0, two.size() / 2)));
    beforeNextOggOpen([&] { std::ofstream(path, std::ios::binary | std::ios::app) << two.substr(two.size() / 2); });
    ECOggFile ogg(path, two.size() / 2);
    ASSERT_NE(ogg.vorbis(), nullptr);
    EXPECT_EQ(ov_streams(ogg.vorbis()), 1);
    EXPECT_EQ(ov_pcm_total(ogg.vorbis(), -1), 800);
}

// The frames of a mono stream read from where `vorbis` stands to its end, or -1 at a read error.
long monoFramesToTheEnd(OggVorbis_File* vorbis)
{
    char pcm[4096];
    long frames = 0;
    int section = 0;
    for (long got; (got = ov_read(vorbis, pcm, sizeof pcm, &section)) != 0; frames += got / 2)
        if (got < 0)
            return -1;
    return frames;
}

// A file of one link that grows after its scan, before Tremor opens it or while it plays, is read
// only as far as the scan read it: the streams appended are never seen, however many, a codebook
// among them that would crash Tremor is never built, and the link's own stream does not go on.
TEST(OggFile, AFileGrowingAfterItsScanIsReadOnlyAsFarAsScanned)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.1));
    const std::string huge = folder.file("huge.ogg");
    constexpr size_t setup = 2;
    ASSERT_TRUE(writeFileAtomically(huge, oggWithHeader(link, setup, vorbisSetupHeader({{.entries = 1 << 20}}))));
    const std::string honest = chainedOgg(link, 1);
    // Links 2 to `links` of the file at `path` chained: streams of their own after the honest one.
    auto linksAfterTheFirst = [](const std::string& path, size_t links) {
        const std::string chained = chainedOgg(path, links);
        return chained.substr(chained.size() / links);
    };
    const struct {
        const char* name;
        std::string appended;
        bool whileOpen;  // else between the scan and Tremor's open
    } cases[] = {
        {"300 links, before the open", linksAfterTheFirst(link, 301), false},
        {"a link with a codebook of 2^20 entries, before the open", linksAfterTheFirst(huge, 2), false},
        {"the link's own stream again, while open", honest, true},
    };
    const std::string path = folder.file("growing.ogg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.appended.empty());
        ASSERT_TRUE(writeFileAtomically(path, honest));
        auto append = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << c.appended; };
        if (!c.whileOpen)
            beforeNextOggOpen(append);
        ECOggFile ogg(path, ECStreamDecoder::kMaxOggFileBytes);
        OggVorbis_File* vorbis = ogg.vorbis();
        ASSERT_NE(vorbis, nullptr);
        if (c.whileOpen)
            append();
        EXPECT_EQ(ov_streams(vorbis), 1);
        EXPECT_EQ(ov_pcm_total(vorbis, -1), 800);
        EXPECT_EQ(monoFramesToTheEnd(vorbis), 800);
        EXPECT_EQ(ov_pcm_seek(vorbis, 400), 0);
        EXPECT_EQ(monoFramesToTheEnd(vorbis), 400);
        EXPECT_EQ(ov_pcm_seek(vorbis, 800), 0);
        EXPECT_EQ(monoFramesToTheEnd(vorbis), 0);
        // The file ends for Tremor where the scan stopped reading.
        const ov_callbacks& file = vorbis->callbacks;
        EXPECT_EQ(file.seek_func(vorbis->datasource, -1, SEEK_END), 0);
        EXPECT_EQ(file.tell_func(vorbis->datasource), long(honest.size()) - 1);
        char bytes[2];
        EXPECT_EQ(file.read_func(bytes, 1, sizeof bytes, vorbis->datasource), 1u);
    }
}

// A file rewritten in place after its scan, before Tremor opens it or while it plays, is read only
// as the scan read it: a setup header put in that would crash Tremor is never read, nor a byte of
// audio changed; the block holding them reads as an error.
TEST(OggFile, AFileRewrittenAfterItsScanIsReadOnlyAsScanned)
{
    ResourceFolder folder;
    const std::string link = folder.file("link.ogg");
    ASSERT_TRUE(writeOggFixture(link, 1, 8000, 0.1));
    constexpr size_t setup = 2;
    // A setup header declaring a codebook of 2^20 entries, padded with zeros, which Tremor reads
    // past, to the honest one's length: the file keeps its length and its pages' checksums hold.
    const std::string honestSetup = oggHeader(link, setup);
    std::string hugeSetup = vorbisSetupHeader({{.entries = 1 << 20}});
    ASSERT_LE(hugeSetup.size(), honestSetup.size());
    hugeSetup.resize(honestSetup.size(), '\0');
    const std::string huge = folder.file("huge.ogg");
    ASSERT_TRUE(writeFileAtomically(huge, oggWithHeader(link, setup, hugeSetup)));
    // Links enough to pass the first block: Tremor holds that one once it has opened the file, and
    // reads the next again as it plays. A link's last byte is one of audio.
    const size_t linkBytes = chainedOgg(link, 1).size();
    const size_t links = ECCheckedFile::kBlockBytes / linkBytes + 2;
    const std::string honest = chainedOgg(link, links);
    const size_t audioByte = linkBytes * (links - 1) - 1;
    ASSERT_GT(audioByte, ECCheckedFile::kBlockBytes);
    const struct {
        const char* name;
        size_t at;
        std::string bytes;
        bool whileOpen;  // else between the scan and Tremor's open
    } cases[] = {
        {"every setup header, with a codebook of 2^20 entries, before the open", 0, chainedOgg(huge, links), false},
        {"a byte of audio past the first block, while open", audioByte, std::string(1, char(honest[audioByte] ^ 1)), true},
    };
    const std::string path = folder.file("rewritten.ogg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.at + c.bytes.size(), honest.size());
        ASSERT_TRUE(writeFileAtomically(path, honest));
        auto rewrite = [&] {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            ASSERT_TRUE(file.seekp(std::streamoff(c.at)).write(c.bytes.data(), std::streamsize(c.bytes.size())).flush());
        };
        if (!c.whileOpen)
            beforeNextOggOpen(rewrite);
        ECOggFile ogg(path, ECStreamDecoder::kMaxOggFileBytes);
        EXPECT_EQ(ogg.openFailure(), "");
        OggVorbis_File* vorbis = ogg.vorbis();
        ASSERT_EQ(vorbis != nullptr, c.whileOpen);
        if (!c.whileOpen)
            continue;
        rewrite();
        // Tremor takes a read error in the midst of a stream for its end.
        constexpr long linkFrames = 800;
        EXPECT_LT(monoFramesToTheEnd(vorbis), linkFrames * long(links));
        const ov_callbacks& file = vorbis->callbacks;
        ASSERT_EQ(file.seek_func(vorbis->datasource, ogg_int64_t(c.at), SEEK_SET), 0);
        char byte = 0;
        errno = 0;
        EXPECT_EQ(file.read_func(&byte, 1, 1, vorbis->datasource), 0u);
        EXPECT_EQ(errno, EIO);
    }
}

} // namespace
