/*
 * Checks the order in which userPicturesDirectory looks for the pictures folder:
 * GRAFONA_PICTURES_DIR first, then XDG_PICTURES_DIR, then the XDG_PICTURES_DIR line of
 * user-dirs.dirs under XDG_CONFIG_HOME, and otherwise HOME plus Pictures. Each case rewrites or
 * removes that file in one temporary folder and sets all four variables through a
 * ScopedEnvironment built anew for that case.
 */
#include "foundation/FileSystem.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(UserPicturesDirectoryTest, EnvironmentThenUserDirsFileThenHome)
{
    TempFolder config;
    struct Case {
        const char* own;
        const char* xdg;
        const char* userDirsLine;  // null: no user-dirs file
        std::string expected;
    };
    const Case cases[] = {
        {"/tmp/own", "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/own"},
        {nullptr, "/tmp/xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/tmp/xdg"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/someone/Bilder"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        // Only the two forms the file may hold count; anything else falls back to ~/Pictures.
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_PICTURES_DIR=\"relative\"", "/home/someone/Pictures"},
        {nullptr, nullptr, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/home/someone/Pictures"},
        {nullptr, nullptr, nullptr, "/home/someone/Pictures"},
    };
    for (const auto& c : cases) {
        // The file is removed first so that a file written for an earlier case never stays behind
        // for a case whose userDirsLine is null.
        std::filesystem::remove(config.file("user-dirs.dirs"));
        if (c.userDirsLine)
            config.write("user-dirs.dirs", std::string("# written by a test\n") + c.userDirsLine + "\n");
        ScopedEnvironment environment;
        environment.set("GRAFONA_PICTURES_DIR", c.own);
        environment.set("XDG_PICTURES_DIR", c.xdg);
        // Pointing XDG_CONFIG_HOME at the temporary folder makes the lookup read the file written
        // just above.
        environment.set("XDG_CONFIG_HOME", config.path().c_str());
        // A fixed HOME makes both the $HOME expansion and the fallback give predictable
        // /home/someone paths.
        environment.set("HOME", "/home/someone");
        // The streamed text names the failing case's file line, since several cases expect the
        // same path.
        EXPECT_EQ(userPicturesDirectory(), c.expected) << (c.userDirsLine ? c.userDirsLine : "no file");
    }
}

} // namespace
