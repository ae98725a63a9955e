#pragma once
// The command line of a benchmark that runs named cases: `--runs N` (at least 1) and `--case NAME`
// for one case alone.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

struct CaseOptions {
    int runs;
    std::string only;  // empty: every case

    bool skips(const std::string& name) const { return !only.empty() && only != name; }
};

inline CaseOptions parseCaseOptions(int argc, char** argv, int defaultRuns)
{
    CaseOptions options{defaultRuns, {}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--case") == 0)
            options.only = argv[i + 1];
    }
    return options;
}
