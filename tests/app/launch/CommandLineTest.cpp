// The program's command line: every option into the launch options, and bad arguments refused
// with a line that names them.

#include "launch/ApplicationRun.h"
#include "launch/CommandLine.h"

#include "services/PhotoLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ParsesEveryOption)
{
    // Every option with a value: effect 6 and paper 22 are both accepted.
    const CommandLine line = parseCommandLine({"--device", "phone812", "--headless", "--pictures", "/tmp/p", "--photo",
                                               "me.jpg", "--effect", "6", "--paper", "22"});
    ASSERT_EQ(line.error, "");
    EXPECT_FALSE(line.helpRequested);
    EXPECT_EQ(line.options.device, DeviceClass::Phone812);
    EXPECT_EQ(line.options.display, DisplayMode::Headless);
    EXPECT_EQ(line.options.picturesFolder, "/tmp/p");
    EXPECT_EQ(line.options.photo, "me.jpg");
    EXPECT_EQ(line.options.effect, 6);
    EXPECT_EQ(line.options.paper, 22);

    // An empty command line gives the defaults: no device, automatic display, effect 0 and no
    // paper.
    const CommandLine defaults = parseCommandLine({});
    EXPECT_EQ(defaults.options.device, std::nullopt);
    EXPECT_EQ(defaults.options.display, DisplayMode::Automatic);
    EXPECT_EQ(defaults.options.effect, 0);
    EXPECT_EQ(defaults.options.paper, std::nullopt);

    // --help is reported even when another option comes before it.
    EXPECT_TRUE(parseCommandLine({"--window", "--help"}).helpRequested);
    // phone480 maps to the plain Phone class.
    EXPECT_EQ(parseCommandLine({"--device", "phone480"}).options.device, DeviceClass::Phone);
    EXPECT_EQ(parseCommandLine({"--device", "tablet"}).options.device, DeviceClass::Tablet);
    EXPECT_EQ(parseCommandLine({"--paper", "22"}).options.paper, 22);
    // Paper 1 and 20 are accepted, and so is 22, even though 21 is refused below.
    EXPECT_EQ(parseCommandLine({"--paper", "1"}).options.paper, 1);
    EXPECT_EQ(parseCommandLine({"--paper", "20"}).options.paper, 20);
}

TEST(CommandLineTest, RefusesBadArguments)
{
    // Each case pairs a command line with the one error line it must produce.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--colour"}, "unknown argument \"--colour\""},
        {{"photo.jpg"}, "unknown argument \"photo.jpg\""},
        {{"--device"}, "--device needs a value"},
        {{"--device", "phone"}, "bad value \"phone\" for --device"},
        {{"--effect", "7"}, "bad value \"7\" for --effect"},
        {{"--effect", "-1"}, "bad value \"-1\" for --effect"},
        {{"--effect", "2x"}, "bad value \"2x\" for --effect"},
        {{"--paper", "0"}, "bad value \"0\" for --paper"},
        {{"--paper", "-1"}, "bad value \"-1\" for --paper"},
        {{"--paper", "21"}, "bad value \"21\" for --paper"},
        {{"--paper", "23"}, "bad value \"23\" for --paper"},
        {{"--pictures", ""}, "bad value \"\" for --pictures"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCommandLine(c.arguments).error, c.error) << c.arguments[0];
}

TEST(CommandLineTest, HelpNamesEveryOption)
{
    // The help must mention every option and every device name.
    const std::string help = commandLineHelp();
    for (const char* option : {"--help", "--device", "phone480", "phone568", "phone812", "tablet", "--window",
                               "--headless", "--pictures", "--photo", "--effect", "--paper"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, WindowWhenAskedOrWhenADisplayIsNamed)
{
    // Window mode asks for a window even when no display is named.
    EXPECT_TRUE(wantsWindow(DisplayMode::Window, nullptr));
    // Headless mode wins even when a display is named.
    EXPECT_FALSE(wantsWindow(DisplayMode::Headless, ":0"));
    EXPECT_TRUE(wantsWindow(DisplayMode::Automatic, ":0"));
    // In automatic mode, an empty display name counts the same as none.
    EXPECT_FALSE(wantsWindow(DisplayMode::Automatic, ""));
    EXPECT_FALSE(wantsWindow(DisplayMode::Automatic, nullptr));
}

TEST(CommandLineTest, DeviceClassAndPicturesFolderTakeEffect)
{
    // The folder is saved so it can be put back afterwards.
    const std::string folder = PhotoLibrary::shared().folder();
    applyLaunchOptions(parseCommandLine({"--device", "tablet", "--pictures", "/tmp/grafona-pictures"}).options);
    EXPECT_EQ(DeviceProfile::current().deviceClass, DeviceClass::Tablet);
    // The tablet profile's screen is 768 by 1024.
    EXPECT_EQ(DeviceProfile::current().screenSize, (Size{768, 1024}));
    EXPECT_EQ(PhotoLibrary::shared().folder(), "/tmp/grafona-pictures");

    // Without the option, the folder stays.
    PhotoLibrary::shared().setFolder(folder);
    applyLaunchOptions(parseCommandLine({}).options);
    EXPECT_EQ(PhotoLibrary::shared().folder(), folder);
    // The profile is reset so later tests start from the default device.
    DeviceProfile::resetCurrent();
}

} // namespace
