#include "echora/ECOggFile.h"

#include "OggFixture.h"
#include "OggOpenSpy.h"
#include "SoundFixtures.h"
#include "foundation/FileSystem.h"

#include <fstream>

namespace {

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
