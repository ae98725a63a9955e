#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to end the program: the handler only writes the signal's
// number to a pipe the run loop watches, so the loop wakes at once, still or minimised, and the
// program ends through its ordinary path in the loop's next turn (the delegate told, the settings
// saved). One at a time; main thread.

#include "LMObject.h"

#include <functional>
#include <signal.h>

class RunLoop;

class TerminationSignals {
public:
    // Until destroyed, each of the signals calls `requested` with its number on `loop`'s thread.
    TerminationSignals(RunLoop& loop, std::function<void(int signal)> requested);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    // Gives the signals back to the handlers they had before: a second signal while the program
    // ends then ends it outright.
    ~TerminationSignals();

private:
    void takeSignals();

    LMRef<RunLoop> loop_;
    std::function<void(int signal)> requested_;
    int readEnd_ = -1;
    uint64_t source_ = 0;
    struct sigaction previous_[3] = {};
};
