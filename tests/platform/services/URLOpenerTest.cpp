#include "services/URLOpener.h"

#include "DesktopFixture.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(URLOpenerTest, OnlyAcceptedSchemesWithoutBlanksPass)
{
    DesktopFixture desktop;
    URLOpener opener;
    struct Case {
        const char* url;
        bool expected;
    };
    const Case cases[] = {
        {"https://example.org/support.php", true},
        {"http://example.org/terms.php", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:?subject=Look%20at%20this", true},
        {"itms-apps://apps.store/app/id123", true},
        {"ITMS://apps.store/app/id123", true},
        {"instagram://app", false},
        {"app-settings:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:", true},
        {"", false},
        {":https", false},
        {"1http://x", false},
        {"ht~tp://x", false},
        {"https://example.org/a b", false},
        {"https://example.org/\r\nX-Injected: 1", false},
        {"https://example.org/\x7f", false},
        {"example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opener.canOpenURL(c.url), c.expected) << c.url;

    // Another scheme passes once a desktop program declares it.
    desktop.writeEntry(desktop.userApplications(), "share.desktop",
                       "Type=Application\nName=Share\nExec=share %u\nMimeType=x-scheme-handler/instagram;\n");
    EXPECT_TRUE(opener.canOpenURL("instagram://app"));
    EXPECT_TRUE(opener.canOpenURL("INSTAGRAM://app"));
    EXPECT_FALSE(opener.canOpenURL("instagram://app two"));
    EXPECT_FALSE(opener.canOpenURL("file:///etc/passwd"));
}

TEST(URLOpenerTest, StoreLinksGoOutAsTheStoresWebPages)
{
    const struct {
        const char* url;
        const char* outside;
    } cases[] = {
        {"itms-apps://apps.store/app/id42", "https://apps.store/app/id42"},
        {"itms://apps.store/app/id42?at=7kRw2z", "https://apps.store/app/id42?at=7kRw2z"},
        {"Itms-Apps://apps.store/app/id42", "https://apps.store/app/id42"},
        {"https://itms-apps.example/", "https://itms-apps.example/"},
        {"mailto:itms-apps://x", "mailto:itms-apps://x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLOpener::outsideForm(c.url), c.outside) << c.url;

    URLOpener opener;
    opener.setWindowed(true);
    std::vector<std::vector<std::string>> launches;
    opener.setLauncher([&](const std::vector<std::string>& argv) { return launches.push_back(argv), true; });
    EXPECT_TRUE(opener.openURL("itms-apps://apps.store/app/id42"));
    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://apps.store/app/id42"}}));
    EXPECT_EQ(opener.openedURLs(), std::vector<std::string>{"https://apps.store/app/id42"});
}

TEST(URLOpenerTest, HeadlessRecordsAndStartsNothing)
{
    URLOpener opener;
    int launches = 0;
    opener.setLauncher([&](const std::vector<std::string>&) { return ++launches, true; });
    CaptureLog log;

    EXPECT_TRUE(opener.openURL("https://example.org/a"));
    EXPECT_FALSE(opener.openURL("file:///etc/passwd"));
    EXPECT_TRUE(opener.openURL("mailto:someone@example.org"));

    EXPECT_EQ(launches, 0);
    EXPECT_EQ(opener.openedURLs(), (std::vector<std::string>{"https://example.org/a", "mailto:someone@example.org"}));
}

TEST(URLOpenerTest, WindowedHandsTheURLToXdgOpenAsOneArgument)
{
    URLOpener opener;
    opener.setWindowed(true);
    CaptureLog log;
    std::vector<std::vector<std::string>> launches;
    bool launcherWorks = true;
    opener.setLauncher([&](const std::vector<std::string>& argv) {
        launches.push_back(argv);
        return launcherWorks;
    });

    EXPECT_TRUE(opener.openURL("https://example.org/?a=1&b=$(id)"));
    EXPECT_FALSE(opener.openURL("ftp://example.org"));
    launcherWorks = false;
    EXPECT_FALSE(opener.openURL("https://example.org/down"));

    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.org/?a=1&b=$(id)"},
                                                               {"xdg-open", "https://example.org/down"}}));
    EXPECT_EQ(opener.openedURLs(), std::vector<std::string>{"https://example.org/?a=1&b=$(id)"});
}

// The real launcher against a stand-in xdg-open first in PATH: the URL arrives as one argument,
// byte for byte, and no shell ever reads it.
TEST(URLOpenerTest, SpawnUsesAnArgumentVectorNotAShell)
{
    TempFolder folder;
    const std::string record = folder.file("arguments");
    folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record + ".part'\nmv '" + record +
                                     ".part' '" + record + "'\n");
    std::filesystem::permissions(folder.file("bin/xdg-open"), std::filesystem::perms::owner_all);
    ScopedEnvironment environment;
    environment.set("PATH", (folder.path() + "/bin:/usr/bin:/bin").c_str());

    URLOpener opener;
    opener.setWindowed(true);
    const std::string url = "https://example.org/?q=';touch${IFS}" + folder.path() + "/pwned;'`id`|$(id)";
    ASSERT_TRUE(opener.openURL(url));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(folder.read("arguments"), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(folder.file("pwned")));
}

// A desktop without xdg-open (CI): the opener says it opened nothing.
TEST(URLOpenerTest, WithoutXdgOpenNothingCountsAsOpened)
{
    TempFolder empty;
    ScopedEnvironment environment;
    environment.set("PATH", empty.path().c_str());
    URLOpener opener;
    opener.setWindowed(true);
    CaptureLog log;
    EXPECT_FALSE(opener.openURL("https://example.org/support"));
    EXPECT_TRUE(opener.openedURLs().empty());
    EXPECT_TRUE(log.contains("no program to open URLs with"));
}

TEST(URLOpenerTest, AProgramThatCannotStartIsReported)
{
    CaptureLog log;
    EXPECT_FALSE(URLOpener::spawnDetached({"grafona-no-such-program"}));
    EXPECT_FALSE(URLOpener::spawnDetached({}));
    EXPECT_TRUE(log.contains("cannot start grafona-no-such-program"));
}

} // namespace
