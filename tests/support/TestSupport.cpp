/*
 * Implements the shared test helpers: objects that send engine assertions and log lines somewhere
 * else for as long as they live, a temporary-path maker that is unique within the process, and two
 * ways of waiting on the main run loop. pumpMainUntil polls the loop with short sleeps.
 * runMainUntil lets the loop sleep until a timer or the condition ends the run.
 */
#include "TestSupport.h"

#include "TempFolder.h"
#include "foundation/RunLoop.h"

#include <atomic>
#include <thread>

CatchAssertions::CatchAssertions()
{
    // The hook throws, so a failing assertion unwinds into the catch of EXPECT_LM_ASSERT instead
    // of aborting; the destructor passes null back.
    lmSetAssertionHook([](const std::string& text, const char* file) { throw AssertionFailure(text, file); });
}

CatchAssertions::~CatchAssertions()
{
    lmSetAssertionHook(nullptr);
}

CaptureLog::CaptureLog()
{
    lmSetLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

CaptureLog::~CaptureLog()
{
    lmSetLogSink(nullptr);
}

bool CaptureLog::contains(const std::string& fragment) const
{
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string uniqueTempPath(const std::string& name)
{
    // The folder is made on the first call only, and the atomic counter keeps concurrent callers
    // apart: uniqueTempPath("a") called twice gives .../a-0 and then .../a-1.
    static const TempFolder folder;
    static std::atomic<int> calls{0};
    return folder.file(name + "-" + std::to_string(calls++));
}

bool pumpMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        RunLoop::main()->runOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const LMRef<RunLoop> loop = RunLoop::main();
    bool expired = false;
    const LMRef<Timer> deadline =
        loop->scheduleTimer(std::chrono::duration<double>(limit).count(), false, [&expired](Timer&) { expired = true; });
    loop->runUntil([&] { return expired || done(); });
    // Invalidated so that this timer cannot fire during a later run and write `expired`, which
    // lives in this call's stack frame.
    deadline->invalidate();
    return done();
}
