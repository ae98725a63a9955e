#pragma once
// The program's command line: the options of LaunchOptions, checked before anything starts.

#include "launch/LaunchOptions.h"

#include <string>
#include <vector>

struct CommandLine {
    LaunchOptions options;
    bool helpRequested = false;
    // Empty when every argument was understood; otherwise one line naming the bad argument.
    std::string error;
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string commandLineHelp();
