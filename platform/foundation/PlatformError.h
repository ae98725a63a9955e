#pragma once
// What a failed platform operation hands to its completion or delegate.

#include <cstdint>
#include <string>

struct PlatformError {
    std::string domain;  // who failed, e.g. "PhotoLibrary"
    int64_t code = 0;  // meaningful within the domain
    std::string localizedDescription;  // one sentence, fit for a log line
};
