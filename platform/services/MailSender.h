#pragma once
// Sends composed messages without holding up the window: each message goes to the mail transfer
// agent on a worker thread of its own, for at most agentTimeLimit seconds; a message the agent
// did not take is kept as an ".eml" file in the outbox. The result reaches the main run loop.
// When the program exits, deliveries still running get exitGrace seconds more, then their agents
// are stopped and their messages kept: nothing is lost and the exit never waits long.

#include "MailTransport.h"

#include <functional>
#include <string>

struct MailSendResult {
    MailDelivery delivery;
    // The outbox file of a message the agent did not take; "" when it took it, or when the
    // message could not be written there either.
    std::string keptPath;
};

namespace MailSender {

using Completion = std::function<void(const MailSendResult&)>;

// Hands `text` to the agent at `sendmail` ("": none installed) and keeps it in `outboxFolder` when
// the agent does not take it. `completion` runs on the main run loop, never inline. Main thread.
void send(std::string sendmail, std::string text, std::string outboxFolder, Completion completion);

inline constexpr double kAgentTimeLimitSeconds = 60;  // a real agent may wait on DNS or a relay
inline constexpr double kExitGraceSeconds = 5;
// Tests shorten them. Main thread.
void setTimeLimits(double agentTimeLimitSeconds, double exitGraceSeconds);

} // namespace MailSender

// Writes `text` as a new ".eml" file in `folder` (made when missing), with the mode the user's
// umask gives. Answers its path, or "" when it could not be written. Safe on any thread.
std::string writeMailFile(const std::string& folder, const std::string& text);
