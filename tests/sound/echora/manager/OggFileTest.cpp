#include "echora/ECOggFile.h"
#include "echora/ECStreamDecoder.h"

#include "OggFixture.h"
#include "OggOpenSpy.h"
#include "SoundFixtures.h"
#include "foundation/FileSystem.h"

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

} // namespace
