/*
 * Installs handlers for the three signals that only write the signal number, as one byte, to a
 * non-blocking pipe. The pipe's read end is registered with a RunLoop, and takeSignals passes each
 * byte to the callback on the loop's thread. The file-global write end links the handler to the
 * single live instance, and the destructor restores the earlier handlers before closing the pipe.
 */
#include "app/TerminationSignals.h"

#include "Log.h"
#include "foundation/RunLoop.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no TerminationSignals is alive.
volatile sig_atomic_t writeEnd = -1;

void noteSignal(int signal)
{
    // The handler can interrupt code that is about to read errno, and write may change it.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, the loop has a request to read already.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(RunLoop& loop, std::function<void(int signal)> requested)
    : loop_(&loop), requested_(std::move(requested))
{
    // writeEnd is one global, so a second instance would take the first one's pipe away from the
    // handler.
    LMAssert(writeEnd < 0, "TerminationSignals: one at a time");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // readEnd_ stays -1 and no handler is installed, so the destructor returns at once.
        lmLog("TerminationSignals: no pipe (%s); signals end the program at once", std::strerror(errno));
        return;
    }
    readEnd_ = ends[0];
    // Published before the sigaction calls below, so a handler never runs with -1 here.
    writeEnd = ends[1];
    source_ = loop_->addSource(readEnd_, nullptr, [this] { takeSignals(); });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd_ < 0)
        return;
    // Handlers are restored before the pipe closes, so none writes to a closed descriptor.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    loop_->removeSource(source_);
    ::close(writeEnd);
    // Back to -1, so a later instance passes the assertion.
    writeEnd = -1;
    ::close(readEnd_);
}

void TerminationSignals::takeSignals()
{
    unsigned char numbers[16];
    // Takes at most 16 signals per wake; any more stay in the pipe for a later read. A failed read
    // returns -1, and the loop below does not run.
    const ssize_t count = ::read(readEnd_, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i)
        requested_(numbers[i]);
}
