#include "echora/ECCheckedFile.h"
#include "echora/ECOggFile.h"
#include "echora/ECOggHeaderScan.h"
#include "echora/ECVorbisCodebooks.h"

#include "ChildProcess.h"
#include "HangLimit.h"
#include "OggFixture.h"
#include "TempFolder.h"
#include "VorbisHeaders.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kSerial = 7;

// What the scan finds in a file of `bytes`.
ECOggHeaderSizes scanned(const std::string& bytes)
{
    const TempFolder folder;
    folder.write("scanned.ogg", bytes);
    std::string failure;
    ECCheckedFile file(folder.file("scanned.ogg"), bytes.size(), failure);
    EXPECT_TRUE(file.isOpen()) << failure;
    if (!file.isOpen())
        return {};
    return ECScanOggHeaders(file, ECOggFile::kMaxChainedStreams, ECOggFile::kMaxSetupHeaderBytes);
}

// Pages Tremor reads its headers from, laid out in ways an encoder does not: in each the setup
// header declares a codebook of 65 537 entries, which the scan must see to refuse the file.
TEST(OggHeaderScan, HeadersAreFoundWhereTremorFindsThem)
{
    const std::string identification = std::string("\x01vorbis", 7) + std::string(23, '\0');
    const std::string comment = vorbisCommentHeader(0);
    const std::string setup = vorbisSetupHeader({{.entries = 65537}});
    const std::string audio = oggPages({"sound"}, kSerial, false);
    // 255 + 254 bytes: its last segment, under 255, ends it. The zeros after the header are
    // read past.
    std::string comment509 = comment;
    comment509.resize(509, '\0');
    // Two segments of a byte, which would end the comment and setup headers at once; libogg
    // passes over a page of any version but 0.
    const std::string versionOnePage = oggPage(1, kSerial, "\1\1", "cs");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a version-1 page among them",
         oggPages({identification}, kSerial, true) + versionOnePage + oggPages({comment, setup}, kSerial, false) + audio},
        {"their last page ending at the file's end", oggPages({identification, comment, setup}, kSerial, true)},
        {"a comment header whose last segment has 254 bytes",
         oggPages({identification, comment509, setup}, kSerial, true) + audio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanned(c.bytes).codebooks.largest, 65537u);
    }
}

void expectCodebookSizes(const ECCodebookSizes& sizes, const ECCodebookSizes& expected)
{
    EXPECT_EQ(sizes.entries, expected.entries);
    EXPECT_EQ(sizes.codewords, expected.codewords);
    EXPECT_EQ(sizes.values, expected.values);
    EXPECT_EQ(sizes.largest, expected.largest);
}

// Every codebook is counted as far as Tremor reads it. Each setup header opens with a codebook of
// 2 entries and 2 codewords.
TEST(VorbisCodebooks, CodebooksAreCountedAsFarAsTheyRead)
{
    using Values = VorbisCodebooks::Values;
    // The header's 7 bytes, the count (8 bits), the first codebook (76 bits), the fields of one of
    // 40 entries (70 bits) and its run of codewords (6 bits): 20 bytes after the 7.
    const std::string endingAfterRun = vorbisSetupHeader({{.entries = 40}}).substr(0, 27);
    const struct {
        const char* name;
        std::string header;
        ECCodebookSizes expected;
    } cases[] = {
        {"a header ending right after its last codeword run", endingAfterRun,
         {.entries = 42, .codewords = 42, .values = 0, .largest = 40}},
        // The listed codebook stores a value for each of its 4 entries and expands one for each
        // of its 4 codewords.
        {"a listed codebook before a larger one", vorbisSetupHeader({{.entries = 4, .values = Values::Listed}, {.entries = 65537}}),
         {.entries = 65543, .codewords = 65543, .values = 8, .largest = 65537}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ECCodebookSizes sizes;
        ECCountCodebooks(c.header, sizes);
        expectCodebookSizes(sizes, c.expected);
    }
}

// A lattice of no dimensions holds no vectors: Tremor takes no such codebook, and the count stops
// there rather than looking for the lattice's size forever. In a child, which a hang leaves to be
// killed.
TEST(VorbisCodebooks, ALatticeOfNoDimensionsEndsTheCount)
{
    const std::string header = vorbisSetupHeader(
        {{.entries = 4, .dimensions = 0, .values = VorbisCodebooks::Values::Lattice}, {.entries = 65537}});
    const auto code = exitCodeWithin(kHangLimit, [&] {
        ECCodebookSizes sizes;
        ECCountCodebooks(header, sizes);
        return sizes.entries == 6 && sizes.codewords == 6 && sizes.values == 0 && sizes.largest == 4 ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0)) << "nothing: it hung; 1: counted otherwise";
}

}  // namespace
