/*
 * Checks how desktop entries and MIME association lists become the programs offered for a file
 * type or URL scheme. DesktopEntry::commandForFile turns an Exec line into an argument vector.
 * DesktopApplications lookups are run over a DesktopFixture that lays out system and user
 * application folders and mimeapps.list files. The tests that could hang, or that switch to
 * another user, run in a child process bounded by kHangLimit and report success as exit code 0.
 */
#include "services/DesktopApplications.h"

#include "ChildProcess.h"
#include "DesktopFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Argv = std::optional<std::vector<std::string>>;

TEST(DesktopEntryTest, ExecLinesBecomeArgumentVectorsWithTheFileAsOneArgument)
{
    // The file name holds a space, a semicolon, $( ) and backticks, so every expected vector shows
    // it passed on as one element, never split or expanded.
    const std::string file = "/data/a b;$(id)`x`.igo";
    struct Case {
        const char* exec;
        const char* icon;
        Argv argv;
    };
    // %f, %u, %U and %F all become the file; %i becomes "--icon" and the icon only when the icon
    // is non-empty; %c and %k give the entry's name and path; %% is a literal percent; %d yields
    // nothing. A line with no file field at all gives no command.
    const Case cases[] = {
        {"viewer %f", "", std::vector<std::string>{"viewer", file}},
        {"viewer --new-window %U", "", std::vector<std::string>{"viewer", "--new-window", file}},
        {"\"/opt/my app/run\" %u", "", std::vector<std::string>{"/opt/my app/run", file}},
        // The file's own escape comes first: "\\\\" there is one escaped backslash in the line.
        {"run \"a \\\"q\\\" \\$x \\` \\\\\\\\ b\" %F", "", std::vector<std::string>{"run", "a \"q\" $x ` \\ b", file}},
        {"viewer %i %c %k %f", "pic", std::vector<std::string>{"viewer", "--icon", "pic", "Viewer", "/apps/v.desktop", file}},
        {"viewer %i %f", "", std::vector<std::string>{"viewer", file}},
        {"viewer 100%% --file=%f %d", "", std::vector<std::string>{"viewer", "100%", "--file=" + file}},
        {"  viewer   %f  ", "", std::vector<std::string>{"viewer", file}},
        {"viewer", "", std::nullopt},              // takes no file
        {"viewer \"%f", "", std::nullopt},         // unclosed quote
        {"viewer %z %f", "", std::nullopt},        // unknown field code
        {"viewer \"a\\q\" %f", "", std::nullopt},  // escape not allowed inside quotes
        {"viewer %", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        // The %c and %k cases take "Viewer" and "/apps/v.desktop" from this entry.
        const DesktopEntry entry{"v.desktop", "/apps/v.desktop", "Viewer", c.exec, c.icon, {}};
        EXPECT_EQ(entry.commandForFile(file), c.argv);
    }
}

// Defaults first by the precedence of their files, then added associations, then the programs
// that declare the type; removed, hidden, shadowed and missing programs left out.
TEST(DesktopApplicationsTest, ProgramsForATypeComeInTheDesktopsOrder)
{
    DesktopFixture desktop;
    const std::string system = desktop.systemApplications();
    const std::string user = desktop.userApplications();
    // "sub/d" lies in a subfolder, and its id turns the slash into a dash: "sub-d.desktop".
    for (const char* id : {"b", "c", "gone", "shadow", "sub/d"})
        desktop.writeEntry(system, std::string(id) + ".desktop",
                           "Type=Application\nName=" + std::string(id) + "\nExec=prog %f\nMimeType=image/png;text/plain;\n");
    // Both declare image/png, but a hidden entry and one of Type=Link are never offered.
    desktop.writeEntry(system, "hidden.desktop", "Type=Application\nName=h\nHidden=true\nExec=p %f\nMimeType=image/png;\n");
    desktop.writeEntry(system, "link.desktop", "Type=Link\nName=l\nExec=p %f\nMimeType=image/png;\n");
    // A hidden user entry with the same id hides the system's shadow.desktop.
    desktop.writeEntry(user, "shadow.desktop", "Type=Application\nName=s\nHidden=true\nExec=p %f\nMimeType=image/png;\n");
    // a.desktop declares only image/jpeg, so it reaches image/png solely through the Added
    // Associations line.
    desktop.writeEntry(user, "a.desktop", "Type=Application\nName=a\nExec=prog %f\nMimeType=image/jpeg;\n");
    // missing.desktop has no file and is skipped; gone.desktop is removed for image/png only.
    desktop.write("config/mimeapps.list", "[Default Applications]\nimage/png=missing.desktop;c.desktop;\n"
                                          "[Added Associations]\nimage/png=a.desktop;\n"
                                          "[Removed Associations]\nimage/png=gone.desktop;\n");
    // The user's removal holds against a system-wide list that adds the program.
    desktop.write("etc-xdg/mimeapps.list", "[Default Applications]\nimage/png=b.desktop\n"
                                           "[Added Associations]\nimage/png=gone.desktop;\n");

    std::vector<std::string> ids;
    for (const DesktopEntry& entry : DesktopApplications::applicationsForType("image/png"))
        ids.push_back(entry.id);
    // Traced: c from the user's defaults, b from the system's defaults, a from the added
    // associations, then sub-d as the one declarer left; b and c, though they declare the type,
    // appear once.
    EXPECT_EQ(ids, (std::vector<std::string>{"c.desktop", "b.desktop", "a.desktop", "sub-d.desktop"}));

    const std::vector<DesktopEntry> text = DesktopApplications::applicationsForType("text/plain");
    // text/plain has no defaults or additions, so its four are the declarers b, c, gone and sub-d,
    // with shadow still hidden.
    ASSERT_EQ(text.size(), 4u) << "removals name one type only";
    EXPECT_EQ(text[0].name, "b");
    // The MimeType list ends in a semicolon, yet no empty type is kept.
    EXPECT_EQ(text[0].mimeTypes, (std::vector<std::string>{"image/png", "text/plain"}));
    EXPECT_TRUE(DesktopApplications::applicationsForType("image/gif").empty());
}

TEST(DesktopApplicationsTest, ASchemeHasAHandlerOnlyWhenAProgramDeclaresIt)
{
    DesktopFixture desktop;
    // The fixture starts without any program for the scheme; it is found through its
    // x-scheme-handler/ type, and neither a longer name nor an empty scheme matches.
    EXPECT_FALSE(DesktopApplications::hasHandlerForScheme("instagram"));
    desktop.writeEntry(desktop.systemApplications(), "share.desktop",
                       "Type=Application\nName=Share\nExec=share %u\nMimeType=x-scheme-handler/instagram;\n");
    EXPECT_TRUE(DesktopApplications::hasHandlerForScheme("instagram"));
    EXPECT_FALSE(DesktopApplications::hasHandlerForScheme("instagram2"));
    EXPECT_FALSE(DesktopApplications::hasHandlerForScheme(""));
}

// FIFOs and devices in place of the files are skipped with a line each, and lists that name one
// program close to a million times read its file once.
TEST(DesktopApplicationsTest, OddFilesAndEndlessListsAreReadWithoutWaiting)
{
    DesktopFixture desktop;
    const std::string applications = desktop.systemApplications();
    desktop.writeEntry(applications, "good.desktop", "Type=Application\nName=g\nExec=prog %f\nMimeType=image/png;\n");
    // 150,000 names per line, two lines in each of three lists: 900,000 mentions of the one
    // program.
    std::string repeated;
    for (int i = 0; i < 150'000; ++i)
        repeated += "good.desktop;";
    for (const char* list : {"etc-xdg", "data/applications", "usr-share/applications"})
        desktop.write(std::string(list) + "/mimeapps.list", "[Default Applications]\nimage/png=" + repeated +
                                                                "\n[Added Associations]\nimage/png=" + repeated + "\n");
    // Makes sure the config folder exists, since mkfifo does not create parent folders.
    desktop.write("config/placeholder", "");
    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends; a plain
    // read of either would hang, hence the child and its limit.
    ASSERT_EQ(::mkfifo((applications + "/fifo.desktop").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (applications + "/zero.desktop").c_str()), 0);
    ASSERT_EQ(::mkfifo(desktop.folder().file("config/mimeapps.list").c_str(), 0600), 0);
    // The child must finish within the limit and exit with 0; a child still stuck cannot give that
    // code.
    const auto code = exitCodeWithin(kHangLimit, [] {
        CaptureLog log;
        const std::vector<DesktopEntry> found = DesktopApplications::applicationsForType("image/png");
        // Exactly three log lines: one per odd file, none for the good entry or the repeated
        // lists.
        const bool eachOddFileOnce = log.lines().size() == 3 && log.contains("fifo.desktop: not a regular file")
                                     && log.contains("zero.desktop: not a regular file")
                                     && log.contains("mimeapps.list: not a regular file");
        return found.size() == 1 && found[0].id == "good.desktop" && eachOddFileOnce ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0));
}

// The user's own folders lie under the home folder of homeDirectory: for a user the user database
// does not know, without HOME, the current folder, which the log names.
TEST(DesktopApplicationsTest, WithoutAnyHomeFolderTheUsersFoldersLieInTheCurrentOne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may become a user the database does not know";
    DesktopFixture desktop;
    ScopedEnvironment environment;
    // With these unset and a user id the user database does not know, no home folder can be found,
    // leaving the current folder as the base.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.set(name, nullptr);
    // The resolved path, the form the child's current folder takes, is what the log is searched
    // for.
    const std::string here = std::filesystem::canonical(desktop.folder().path()).string();
    ASSERT_EQ(::chmod(here.c_str(), 0755), 0);  // readable by that user
    const std::string declaresPng = "Type=Application\nName=p\nExec=prog %f\nMimeType=image/png;\n";
    // The user's data and config folders, .local/share and .config, are made under the folder that
    // will be current.
    desktop.writeEntry(desktop.folder().file(".local/share/applications"), "mine.desktop", declaresPng);
    desktop.writeEntry(desktop.systemApplications(), "other.desktop", declaresPng);
    desktop.write(".config/mimeapps.list", "[Default Applications]\nimage/png=other.desktop\n");

    // Runs the lookup as a user id unknown to the database, with here as the current folder,
    // bounded by the hang limit.
    const auto code = exitCodeAsUnknownUserWithin(kHangLimit, here, [&] {
        CaptureLog log;
        std::vector<std::string> ids;
        for (const DesktopEntry& entry : DesktopApplications::applicationsForType("image/png"))
            ids.push_back(entry.id);
        // The user's default comes first, then the user's own program before the system's.
        const bool found = ids == std::vector<std::string>{"other.desktop", "mine.desktop"};
        return found && log.contains("no home folder") && log.contains(here) ? 0 : 1;
    });
    EXPECT_EQ(code, std::optional<int>(0));
}

} // namespace
