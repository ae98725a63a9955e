/*
 * Turns the program's arguments into a CommandLine. Each argument is tried first as a bare flag
 * (help, window, headless). Otherwise it must name an option in valueOptions, whose parser checks
 * the next argument and writes it into the LaunchOptions. Parsing stops at the first bad argument
 * and records one error line, keeping whatever options were set before it.
 */
#include "launch/CommandLine.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

bool parseDevice(const std::string& text, LaunchOptions& options)
{
    // A placeholder only: options.device changes only when parseClass succeeds.
    DeviceClass deviceClass = DeviceClass::Phone;
    if (!DeviceProfile::parseClass(text, deviceClass))
        return false;
    options.device = deviceClass;
    return true;
}

bool parseInteger(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    // The whole text must be a number: "12x" stops before the end and fails, and an empty text, a
    // leading space or a '+' fail in from_chars itself, as does a value outside int.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool parseEffect(const std::string& text, LaunchOptions& options)
{
    int effect = 0;
    // Accepts 0 to kEffectCount - 1, that is 0 to 6.
    if (!parseInteger(text, effect) || effect < 0 || effect >= LaunchOptions::kEffectCount)
        return false;
    options.effect = effect;
    return true;
}

bool parsePaper(const std::string& text, LaunchOptions& options)
{
    int paper = 0;
    if (!parseInteger(text, paper))
        return false;
    // The papers the chooser offers a tile for: the run chooses its paper there.
    const bool known = (paper >= 1 && paper <= LaunchOptions::kPaperCount) || paper == LaunchOptions::kNoPaper;
    // 21 and 0 are rejected.
    if (!known)
        return false;
    options.paper = paper;
    return true;
}

bool parseNonEmpty(const std::string& text, std::string& field)
{
    // An empty value fails and leaves the field as it was.
    if (text.empty())
        return false;
    field = text;
    return true;
}

using ValueParser = std::function<bool(const std::string&, LaunchOptions&)>;

const std::map<std::string, ValueParser>& valueOptions()
{
    // Built once, on the first call; the lambdas bind each string parser to its own field.
    static const std::map<std::string, ValueParser> kOptions = {
        {"--device", parseDevice},
        {"--pictures", [](const std::string& text, LaunchOptions& o) { return parseNonEmpty(text, o.picturesFolder); }},
        {"--photo", [](const std::string& text, LaunchOptions& o) { return parseNonEmpty(text, o.photo); }},
        {"--effect", parseEffect},
        {"--paper", parsePaper},
    };
    return kOptions;
}

// Answers false for an argument that is no flag.
bool parseFlag(const std::string& argument, CommandLine& line)
{
    // Flags take no value, and the later of --window and --headless wins.
    if (argument == "--help" || argument == "-h")
        line.helpRequested = true;
    else if (argument == "--window")
        line.options.display = DisplayMode::Window;
    else if (argument == "--headless")
        line.options.display = DisplayMode::Headless;
    else
        return false;
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Flags are tried first, so a flag name is never looked up as a value option.
        if (parseFlag(argument, line))
            continue;
        const auto option = valueOptions().find(argument);
        if (option == valueOptions().end()) {
            line.error = "unknown argument \"" + argument + "\"";
            return line;
        }
        // An option as the last argument has no value to take.
        if (i + 1 == arguments.size()) {
            line.error = argument + " needs a value";
            return line;
        }
        // The value is consumed whatever it looks like, so "--device --window" hands "--window" to
        // the device parser, which rejects it.
        const std::string& value = arguments[++i];
        if (!option->second(value, line.options)) {
            line.error = "bad value \"" + value + "\" for " + argument;
            return line;
        }
    }
    // --help does not stop parsing, so later bad arguments still set an error; a repeated value
    // option keeps its last value.
    return line;
}

std::string commandLineHelp()
{
    // The ranges given here must match parseEffect and parsePaper: effect 0 to 6, paper 1 to 20 or
    // 22.
    return "Usage: grafona [options]\n"
           "Turns a photo into a pencil or colour-pencil sketch on paper.\n"
           "\n"
           "  --help              show this text and quit\n"
           "  --device CLASS      the device to behave as: phone480, phone568, phone812 or tablet\n"
           "                      (default: $GRAFONA_DEVICE, else phone480)\n"
           "  --window            open a window (fails without a display)\n"
           "  --headless          run without a window\n"
           "                      (default: a window when a display server answers, else headless)\n"
           "  --pictures DIR      the photo library folder: the picker shows its pictures and saving\n"
           "                      writes into it (default: the user's pictures folder)\n"
           "\n"
           "Used by the headless run, which sketches one photo and saves it to the pictures folder:\n"
           "  --photo PATH        the photo to sketch (default: the bundle's beauty.png)\n"
           "  --effect N          the sketch effect, 0 to 6 (default 0)\n"
           "  --paper N           the paper, 1 to 20, 22 for no paper\n";
}
