/*
 * Builds a bundle folder inside a temporary folder, with one file next to it outside, and checks
 * how Bundle finds resources. Any name or directory that leaves the root gives no path. The
 * identifier is read from the Info file, and a folder that is missing, a file or empty makes no
 * bundle. The main bundle is taken from the resources environment variable, read again after each
 * reset.
 */
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class BundleTest : public ::testing::Test {
protected:
    // The outside file is real, so a lookup that escaped the root would find something and fail
    // the cases that expect none.
    void SetUp() override
    {
        folder.write("bundle/a.png", "png");
        folder.write("bundle/sub/b.txt", "text");
        folder.write("secret.txt", "outside the bundle");
        folder.write("bundle/Info.plist",
                     serializePropertyList(PropertyValue::Dictionary{{"BundleIdentifier", PropertyValue("com.example.app")}}));
    }
    std::string root() const { return folder.file("bundle"); }

    TempFolder folder;
};

TEST_F(BundleTest, FindsResourcesAndNeverLeavesTheRoot)
{
    auto bundle = Bundle::bundleWithPath(root());
    ASSERT_TRUE(bundle);
    const std::string absoluteSub = root() + "/sub";
    struct Case {
        const char* name;
        const char* type;
        const char* directory;
        const char* found;  // relative to the root; "" for no answer
    };
    // A type is accepted with or without its dot. A name may hold a subpath, but a file in a
    // subfolder is not found without it. "sub/../a" is refused even though it would land inside
    // the root, and so is an absolute directory equal to a real subfolder.
    const Case cases[] = {
        {"a", "png", "", "a.png"},
        {"a.png", "", "", "a.png"},
        {"a", ".png", "", "a.png"},
        {"b", "txt", "sub", "sub/b.txt"},
        {"sub/b", "txt", "", "sub/b.txt"},
        {"b", "txt", "", ""},
        {"missing", "png", "", ""},
        {"", "png", "", ""},
        {"../secret", "txt", "", ""},
        {"secret", "txt", "..", ""},
        {"secret", "txt", "sub/../..", ""},
        {"sub/../a", "png", "", ""},
        {"/etc/hostname", "", "", ""},
        {"b", "txt", absoluteSub.c_str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " | " + c.type + " | " + c.directory);
        // An empty `found` means the lookup must answer with an empty string.
        const std::string expected = *c.found ? root() + "/" + c.found : "";
        EXPECT_EQ(bundle->pathForResource(c.name, c.type, c.directory), expected);
    }
    // Without a directory argument the lookup searches the root.
    EXPECT_EQ(bundle->pathForResource("a", "png"), root() + "/a.png");
}

TEST_F(BundleTest, IdentifierComesFromTheInfoFile)
{
    EXPECT_EQ(Bundle::bundleWithPath(root())->bundleIdentifier(), "com.example.app");
    EXPECT_EQ(Bundle::bundleWithPath(root())->resourcePath(), root());

    // An unfinished plist makes the identifier empty and logs exactly one line, and the bundle is
    // still made.
    folder.write("bundle/Info.plist", "<plist><dict>");
    CaptureLog log;
    EXPECT_EQ(Bundle::bundleWithPath(root())->bundleIdentifier(), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BundleTest, MissingFolderIsNoBundle)
{
    EXPECT_FALSE(Bundle::bundleWithPath(folder.file("nothing")));
    EXPECT_FALSE(Bundle::bundleWithPath(folder.file("secret.txt")));
    EXPECT_FALSE(Bundle::bundleWithPath(""));
}

TEST_F(BundleTest, MainBundleFollowsTheResourcesVariable)
{
    {
        ScopedEnvironment environment;
        environment.set("GRAFONA_RESOURCES", root().c_str());
        // Reset before the first lookup, so the main bundle is built again under the variable just
        // set.
        Bundle::resetMainBundle();
        EXPECT_EQ(Bundle::mainBundle().resourcePath(), root());
        EXPECT_EQ(Bundle::mainBundle().pathForResource("b", "txt", "sub"), root() + "/sub/b.txt");
    }
    Bundle::resetMainBundle();
    // With the variable restored and the bundle reset again, the main bundle no longer points at
    // the test folder.
    EXPECT_NE(Bundle::mainBundle().resourcePath(), root());
}

} // namespace
