#pragma once
// Hands a finished message to the system's mail transfer agent the way local programs do:
// `sendmail -t -oi`, the recipients read from the message's own headers, the message written to
// its standard input. No value of the message ever becomes an argument. The agent is looked up
// in $PATH, then in the system folders where agents install it.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct MailDelivery {
    enum class Outcome { Delivered, NoTransport, Refused };
    Outcome outcome = Outcome::NoTransport;
    std::string reason;  // for NoTransport and Refused, one sentence for a log line or an alert
};

// When a delivery gives up on the agent; another thread may bring it forward (the program's exit).
using MailDeadline = std::atomic<std::chrono::steady_clock::time_point>;

namespace MailTransport {

// The agent's path, or "" when none is installed.
std::string findSendmail();

// Runs the agent at `sendmail` ("": none installed) on `message` (any line ends; they are handed
// over as LF) and waits for it until `deadline`: Delivered when it read the whole message and
// exited with status 0. Otherwise Refused, and the reason names the exit status, the signal that
// ended the agent, or the message it left unread. An agent still running at the deadline is killed
// with the processes it started: Refused.
// Blocks the calling thread, so the program calls it on a worker (see MailSender).
MailDelivery deliver(const std::string& sendmail, std::string_view message, const MailDeadline& deadline);

// The system folders searched after $PATH; "/usr/sbin" and "/usr/lib" unless a test says
// otherwise.
void setSystemFolders(std::vector<std::string> folders);

} // namespace MailTransport
