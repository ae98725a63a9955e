#pragma once
// Counts the faults a loader finds in one file's content and says which of them to log: a hostile
// file may hold millions, so only the first few are logged and the rest reported as one number
// when the loader is done. Text taken from the file still goes through lmLoggable.

#include "Log.h"

#include <cstddef>
#include <string>
#include <utility>

// Enough to show what is wrong with a file; few enough that one file cannot flood the log.
inline constexpr size_t kLMLoggedFileFaults = 8;

class LMFileFaultLog {
public:
    // `tag` begins the closing line, as it begins the loader's own lines ("LabelBMFont").
    explicit LMFileFaultLog(std::string tag) : tag_(std::move(tag)) {}
    // Logs how many faults were counted but not logged, if any.
    ~LMFileFaultLog();
    LMFileFaultLog(const LMFileFaultLog&) = delete;
    LMFileFaultLog& operator=(const LMFileFaultLog&) = delete;

    // Counts one fault; true while it is among the first kLMLoggedFileFaults, which the caller logs.
    [[nodiscard]] bool shouldLog() { return faults_.admit(); }

private:
    std::string tag_;
    LMLogLimit faults_{kLMLoggedFileFaults};
};
