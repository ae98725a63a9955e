#pragma once
// Helpers every test folder shares.

#include "HangLimit.h"
#include "Log.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Thrown by the assertion hook that CatchAssertions installs.
struct AssertionFailure : std::runtime_error {
    AssertionFailure(const std::string& text, std::string file)
        : std::runtime_error(text), fileName(std::move(file)) {}
    std::string fileName;
};

// While alive, engine assertions throw AssertionFailure instead of aborting.
class CatchAssertions {
public:
    CatchAssertions();
    ~CatchAssertions();
};

// Runs the statement and checks that it fails an engine assertion with exactly this text.
#define EXPECT_LM_ASSERT(statement, expectedText)                                  \
    do {                                                                           \
        CatchAssertions catchAssertions_;                                          \
        try {                                                                      \
            statement;                                                             \
            ADD_FAILURE() << "no assertion failure from: " #statement;             \
        } catch (const AssertionFailure& failure_) {                               \
            EXPECT_EQ(std::string(failure_.what()), std::string(expectedText));    \
        }                                                                          \
    } while (0)

// Runs the statement in a child process that an alarm ends after `seconds`: a deadlock fails
// the test then, instead of hanging it until CTest's time-out. Checks inside the statement do
// not reach the test; run it again in the test's own process to check its results (a failure
// here ends the test first, so that the second run cannot hang).
#define ASSERT_RETURNS_WITHIN(seconds, statement)                                               \
    ASSERT_EXIT(                                                                               \
        {                                                                                      \
            ::alarm(seconds);                                                                  \
            statement;                                                                         \
            std::_Exit(0);                                                                     \
        },                                                                                     \
        ::testing::ExitedWithCode(0), "")

// A path that no other call and no other process answers, inside a fresh folder that goes with
// the process: CTest runs tests in parallel processes, and process ids come round.
std::string uniqueTempPath(const std::string& name);

// Turns the main run loop until `done` or `limit` of real time has passed, for results that a
// worker posts to that loop. Answers `done()`.
bool pumpMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit);

// Runs the main run loop, asleep until work is posted to it or a timer of its is due, until
// `done` answers true or `limit` has passed. Answers `done()`. For results that workers post to
// the main loop: the test wakes as each arrives, without polling. The limit only catches a hang:
// a loaded machine running the sanitizers is many times slower than a quiet one.
bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit);

// While alive, log lines are collected instead of written to standard error.
class CaptureLog {
public:
    CaptureLog();
    ~CaptureLog();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;

private:
    std::vector<std::string> lines_;
};
