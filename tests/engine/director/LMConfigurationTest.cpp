/*
 * Checks the shared GL configuration in two ways: two pure helpers are tested on their own, one
 * matching a name against a space-separated extension list and one packing a dotted version
 * string, and then the configuration is read from a live context. The fixture purges the shared
 * configuration before and after each test, so each test builds it afresh from the device profile
 * and GL state current at its first sharedConfiguration call. TearDown also resets any device
 * profile a test has overridden.
 */
#include "director/LMConfiguration.h"

#include "GLTestFixture.h"
#include "TestSupport.h"
#include "foundation/DeviceProfile.h"

namespace {

// A name matches only as a whole space-separated token, so prefixes, suffixes, the empty name and
// a run of two tokens are all rejected. An empty list matches nothing.
TEST(LMConfigurationNames, ExtensionMustBeListedExactly)
{
    const char* list = "GL_OES_a GL_EXT_discard_framebuffer GL_IMG_texture_format_BGRA8888";
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"GL_OES_a", true},
        {"GL_EXT_discard_framebuffer", true},
        {"GL_IMG_texture_format_BGRA8888", true},
        {"GL_EXT_discard", false},          // a prefix only
        {"GL_OES", false},
        {"framebuffer", false},             // a suffix only
        {"", false},
        {"GL_OES_a GL_EXT_discard_framebuffer", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lmExtensionListed(list, c.name), c.listed) << c.name;
    EXPECT_FALSE(lmExtensionListed("", "GL_OES_a"));
}

TEST(LMConfigurationNames, VersionIsPackedOneByteAComponent)
{
    struct Case {
        const char* version;
        uint32_t packed;
    };
    // Each component takes one byte from the top down, so "3.1" gives 0x03 in the top byte, 0x01
    // in the next and zeros below. Components after the fourth are dropped.
    const Case cases[] = {
        {"4.3.2", 0x04030200},
        {"3.1", 0x03010000},
        {"12.0", 0x0C000000},
        {"1.2.3.4.5", 0x01020304},  // a fifth component adds nothing
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMConfiguration::packVersion(c.version), c.packed) << c.version;
}

class LMConfigurationTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        LMConfiguration::purgeSharedConfiguration();
    }
    void TearDown() override
    {
        LMConfiguration::purgeSharedConfiguration();
        DeviceProfile::resetCurrent();
        GLTestFixture::TearDown();
    }
};

TEST_F(LMConfigurationTest, ReadsLimitsVersionAndExtensions)
{
    // The profile is set before the first sharedConfiguration call, since the purged configuration
    // takes the system version when it is built.
    DeviceProfile profile = DeviceProfile::current();
    profile.systemVersion = "3.1";
    DeviceProfile::setCurrent(profile);
    LMConfiguration* configuration = LMConfiguration::sharedConfiguration();

    EXPECT_EQ(configuration->OSVersion(), 0x03010000u);
    EXPECT_EQ(configuration->maxSamplesAllowed(), 0);
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_EQ(configuration->maxTextureSize(), maxTextureSize);
    EXPECT_GT(configuration->maxModelviewStackDepth(), 0);
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(configuration->supportsDiscardFramebuffer(),
              extensions.find("GL_EXT_discard_framebuffer") != std::string::npos);
    // This implementation names its NPOT and BGRA extensions differently from the ones asked for.
    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_FALSE(configuration->supportsPVRTC());
    EXPECT_EQ(LMConfiguration::sharedConfiguration(), configuration);
}

TEST_F(LMConfigurationTest, NeedsACurrentContext)
{
    // With no current context, building the configuration asserts. The purge and makeCurrent
    // afterwards put back the state that TearDown and later tests need.
    GLContext::clearCurrent();
    EXPECT_LM_ASSERT(LMConfiguration::sharedConfiguration(), "LMConfiguration needs a current OpenGL context");
    LMConfiguration::purgeSharedConfiguration();
    context_->makeCurrent();
}

} // namespace
