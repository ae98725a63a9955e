/*
 * Tests how the URL opener filters schemes, rewrites store links as web pages, and answers an open
 * in its two modes. In headless mode it records accepted URLs and starts nothing. In windowed mode
 * it hands each URL to xdg-open through a launcher, which the tests either replace with a
 * recording lambda or leave real, running a script placed first in PATH. Each answer comes through
 * a callback that the tests collect by turning the main loop, and openedURLs() lists only the URLs
 * whose open counted as a success. The last tests cover the detached spawn helper: a program that
 * cannot start is logged, and purging the main loop releases the process descriptor it watched.
 */
#include "services/URLOpener.h"

#include "DesktopFixture.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>

namespace {

// Opens each URL and turns the main loop until every answer is in; the answers in order.
std::vector<bool> openAll(URLOpener& opener, const std::vector<std::string>& urls)
{
    std::vector<bool> answers;
    for (const std::string& url : urls)
        opener.openURL(url, [&](bool opened) { answers.push_back(opened); });
    // Checked before the loop turns: openURL must defer every answer to the main loop, even a
    // refusal, so a callback never runs inside openURL itself.
    EXPECT_TRUE(answers.empty()) << "answered inline";
    // The answers are pushed in the order they arrive, so the vector the caller compares is in
    // request order only as far as the opener answers in that order; the EXPECT fails the test if
    // the count is not reached.
    EXPECT_TRUE(pumpMainUntil([&] { return answers.size() == urls.size(); }));
    return answers;
}

// A stand-in xdg-open first in PATH, made from `script`.
void useXdgOpen(const TempFolder& folder, ScopedEnvironment& environment, const std::string& script)
{
    // The script is written as executable under bin/ in the temp folder, and its shebang line
    // makes the system run it with /bin/sh.
    folder.writeExecutable("bin/xdg-open", "#!/bin/sh\n" + script);
    // The folder's bin directory comes first, so a lookup of xdg-open by PATH finds the script;
    // /usr/bin and /bin follow it, so the commands the scripts use (printf, mv, touch, sleep, cat)
    // are still found.
    environment.set("PATH", (folder.path() + "/bin:/usr/bin:/bin").c_str());
}

// A URL passes when its scheme, compared without regard to case, is one of http, https, mailto,
// itms-apps or itms, and the string holds no space, control character or DEL. The scheme must be
// non-empty and start with a letter, so "1http" and ":https" fail, "ht~tp" fails on the tilde, and
// a bare "https:" still passes.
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
    // Once an entry's MimeType lists x-scheme-handler/instagram, that scheme is accepted in any
    // case; the blank rule still holds, and file stays refused.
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
    // Only a windowed opener launches anything; the headless test below shows the launcher is
    // never called otherwise.
    opener.setWindowed(true);
    std::vector<std::vector<std::string>> launches;
    // The launcher gets the argument vector and an exit handler; calling exited(true) at once
    // plays xdg-open ending with success, and returning true reports that the start worked.
    opener.setLauncher([&](const std::vector<std::string>& argv, const URLOpener::ExitHandler& exited) {
        launches.push_back(argv);
        exited(true);
        return true;
    });
    EXPECT_EQ(openAll(opener, {"itms-apps://apps.store/app/id42"}), std::vector<bool>{true});
    // The launch and the record both carry the rewritten https link, never the itms-apps one.
    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://apps.store/app/id42"}}));
    EXPECT_EQ(opener.openedURLs(), std::vector<std::string>{"https://apps.store/app/id42"});
}

// Without setWindowed(true), accepted URLs are answered true and recorded, refused ones are
// answered false and left out, and the launcher count stays at 0.
TEST(URLOpenerTest, HeadlessRecordsAndStartsNothing)
{
    URLOpener opener;
    int launches = 0;
    opener.setLauncher([&](const std::vector<std::string>&, const URLOpener::ExitHandler&) { return ++launches, true; });
    CaptureLog log;

    EXPECT_EQ(openAll(opener, {"https://example.org/a", "file:///etc/passwd", "mailto:someone@example.org"}),
              (std::vector<bool>{true, false, true}));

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
    opener.setLauncher([&](const std::vector<std::string>& argv, const URLOpener::ExitHandler& exited) {
        launches.push_back(argv);
        if (launcherWorks)
            exited(true);
        return launcherWorks;
    });

    // The & and $(id) reach the launcher unchanged as the second argument; ftp is refused before
    // any launch, so this call makes only one launch.
    EXPECT_EQ(openAll(opener, {"https://example.org/?a=1&b=$(id)", "ftp://example.org"}), (std::vector<bool>{true, false}));
    // From here the launcher reports a failed start and never calls the exit handler; the answer
    // must still arrive, as false, and openedURLs() gains nothing.
    launcherWorks = false;
    EXPECT_EQ(openAll(opener, {"https://example.org/down"}), std::vector<bool>{false});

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
    ScopedEnvironment environment;
    // The script prints its argument count and then each argument, each followed by |, into a
    // .part file that it renames at the end, so the record file only ever appears whole.
    useXdgOpen(folder, environment, "printf '%s|' \"$#\" \"$@\" > '" + record + ".part'\nmv '" + record + ".part' '" +
                                        record + "'\n");

    URLOpener opener;
    opener.setWindowed(true);
    // The quotes, backticks, ${IFS} and $(...) would make a shell run touch and create pwned in
    // the test folder; passed in an argument vector they stay plain bytes.
    const std::string url = "https://example.org/?q=';touch${IFS}" + folder.path() + "/pwned;'`id`|$(id)";
    EXPECT_EQ(openAll(opener, {url}), std::vector<bool>{true});
    // "1|" followed by the URL and "|" means exactly one argument, equal to the URL.
    EXPECT_EQ(folder.read("arguments"), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(folder.file("pwned")));
}

// A desktop without xdg-open (CI): the opener says it opened nothing.
TEST(URLOpenerTest, WithoutXdgOpenNothingCountsAsOpened)
{
    TempFolder empty;
    ScopedEnvironment environment;
    // A PATH holding only an empty folder leaves no xdg-open to find, and the log must say so.
    environment.set("PATH", empty.path().c_str());
    URLOpener opener;
    opener.setWindowed(true);
    CaptureLog log;
    EXPECT_EQ(openAll(opener, {"https://example.org/support"}), std::vector<bool>{false});
    EXPECT_TRUE(opener.openedURLs().empty());
    EXPECT_TRUE(log.contains("no program to open URLs with"));
}

// xdg-open ends once it has handed the URL over, with status 3 when no program took it: the
// answer waits for that end, and a failure is no success.
TEST(URLOpenerTest, TheAnswerWaitsForXdgOpenToEndAndItsFailureOpensNothing)
{
    TempFolder folder;
    // The script waits until the file go exists and then exits with the status written in it, so
    // the test decides when xdg-open ends and with what status.
    const std::string go = folder.file("go");
    ScopedEnvironment environment;
    // It gives up once the test's folder is gone, so that a failed test leaves no waiting program.
    useXdgOpen(folder, environment,
               "touch '" + folder.file("started") + "'\nwhile [ ! -e '" + go + "' ]; do [ -d '" + folder.path() +
                   "' ] || exit 1; sleep 0.01; done\nexit \"$(cat '" + go + "')\"\n");
    URLOpener opener;
    opener.setWindowed(true);
    CaptureLog log;
    // The same opener runs twice: status 3 must answer false, then status 0 must answer true.
    for (const char* status : {"3", "0"}) {
        SCOPED_TRACE(status);
        // Both marker files are removed, so each round waits for its own start and its own
        // release.
        std::filesystem::remove(go);
        std::filesystem::remove(folder.file("started"));
        std::optional<bool> opened;
        opener.openURL("https://example.org/", [&](bool answer) { opened = answer; });
        ASSERT_TRUE(pumpMainUntil([&] { return std::filesystem::exists(folder.file("started")); }));
        // Another tenth of a second of loop turns gives an early answer the chance to show up
        // before the check below.
        RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.1);
        EXPECT_FALSE(opened) << "answered while xdg-open still runs";
        folder.write("go", status);
        ASSERT_TRUE(pumpMainUntil([&] { return opened.has_value(); }));
        EXPECT_EQ(*opened, std::string(status) == "0");
    }
    EXPECT_TRUE(log.contains("xdg-open ended with status 3"));
}

// The main loop can end before a started program does (when the program quits with a viewer still
// open): the process descriptor it watched goes with the loop.
TEST(URLOpenerTest, AnEndedMainLoopKeepsNoDescriptorOfAStartedProgram)
{
    const auto openDescriptors = [] {
        const std::filesystem::directory_iterator entries("/proc/self/fd");
        return std::distance(begin(entries), end(entries));
    };
    // Purging first leaves a main loop with nothing pending, so the count before includes only
    // descriptors that stay open.
    RunLoop::purgeMain();
    const auto before = openDescriptors();
    // true exits at once, but the loop is purged before any turn can see it end, so the descriptor
    // can only go away with the purge.
    ASSERT_TRUE(URLOpener::spawnDetached({"true"}));
    RunLoop::purgeMain();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(URLOpenerTest, AProgramThatCannotStartIsReported)
{
    CaptureLog log;
    // An unknown program and an empty argument vector are both refused with false; only the
    // unknown program's name is checked in the log.
    EXPECT_FALSE(URLOpener::spawnDetached({"grafona-no-such-program"}));
    EXPECT_FALSE(URLOpener::spawnDetached({}));
    EXPECT_TRUE(log.contains("cannot start grafona-no-such-program"));
}

} // namespace
