/*
 * Each send bundles its arguments into a job and hands it to one function-static Deliveries
 * object, which starts a thread per message. That thread runs the agent against a shared atomic
 * deadline, falls back to the outbox, posts the result to the main run loop, and then flags itself
 * finished. Finished threads are joined at the next start. At static destruction every deadline
 * later than the grace end is pulled in, and all workers are joined. The limits are read when a
 * job starts and at exit, so setTimeLimits affects only later sends and the exit.
 */
#include "MailSender.h"

#include "MailMessage.h"

#include "foundation/FileSystem.h"
#include "foundation/RunLoop.h"

#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The defaults, overwritten by setTimeLimits. start reads the agent limit once per job; the
// destructor reads the grace once.
double gAgentTimeLimitSeconds = MailSender::kAgentTimeLimitSeconds;
double gExitGraceSeconds = MailSender::kExitGraceSeconds;

SteadyClock::time_point secondsFromNow(double seconds)
{
    // Fractional seconds survive the cast, e.g. 0.25 becomes 250 ms in clock ticks.
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

struct MailJob {
    std::string sendmail;
    std::string text;
    std::string outboxFolder;
};

// Runs on the worker: the agent, then the outbox for a message it did not take.
MailSendResult deliverOrKeep(const MailJob& job, const MailDeadline& deadline)
{
    MailSendResult result{MailTransport::deliver(job.sendmail, job.text, deadline), {}};
    // NoTransport lands here too, so a machine without an agent still keeps the message.
    if (result.delivery.outcome != MailDelivery::Outcome::Delivered)
        result.keptPath = writeMailFile(job.outboxFolder, job.text);
    return result;
}

// The deliveries of this process; main thread. A function's static: it ends at the program's exit.
class Deliveries {
public:
    Deliveries() = default;
    Deliveries(const Deliveries&) = delete;
    Deliveries& operator=(const Deliveries&) = delete;

    // The program's exit: the agents still running get the grace, then the workers end.
    ~Deliveries()
    {
        const SteadyClock::time_point graceEnd = secondsFromNow(gExitGraceSeconds);
        for (Running& running : running_) {
            // A deadline only ever moves earlier. An agent with 2 s left under a 5 s grace keeps
            // its 2 s.
            if (graceEnd < running.deadline->load(std::memory_order_acquire))
                running.deadline->store(graceEnd, std::memory_order_release);
        }
        // All deadlines are moved before any join, so the grace windows overlap and the exit waits
        // about one grace rather than one per agent.
        for (Running& running : running_)
            running.worker.join();
    }

    void start(MailJob job, MailSender::Completion completion)
    {
        // Without this, running_ would grow by one entry per message for the life of the process.
        joinFinished();
        auto deadline = std::make_shared<MailDeadline>(secondsFromNow(gAgentTimeLimitSeconds));
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread worker([job = std::move(job), completion = std::move(completion), deadline, finished]() mutable {
            MailSendResult result = deliverOrKeep(job, *deadline);
            // The completion is posted before the flag is set, so a reaped worker has always
            // delivered its result.
            RunLoop::main()->post([completion = std::move(completion), result = std::move(result)] { completion(result); });
            // Release pairs with the acquire in joinFinished; once this is seen, the thread only
            // returns, so that join barely blocks.
            finished->store(true, std::memory_order_release);
        });
        running_.push_back({std::move(worker), std::move(deadline), std::move(finished)});
    }

private:
    struct Running {
        std::thread worker;
        std::shared_ptr<MailDeadline> deadline;  // shared with the worker, which reads it
        std::shared_ptr<std::atomic<bool>> finished;  // set by the worker as its last step
    };

    void joinFinished()
    {
        std::erase_if(running_, [](Running& running) {
            if (!running.finished->load(std::memory_order_acquire))
                return false;
            running.worker.join();
            return true;
        });
    }

    std::vector<Running> running_;
};

} // namespace

void MailSender::send(std::string sendmail, std::string text, std::string outboxFolder, Completion completion)
{
    static Deliveries deliveries;
    deliveries.start({std::move(sendmail), std::move(text), std::move(outboxFolder)}, std::move(completion));
}

void MailSender::setTimeLimits(double agentTimeLimitSeconds, double exitGraceSeconds)
{
    gAgentTimeLimitSeconds = agentTimeLimitSeconds;
    gExitGraceSeconds = exitGraceSeconds;
}

std::string writeMailFile(const std::string& folder, const std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[20];
    // Eight digits, a dash and six digits make 15 characters, and the terminator fits in 20 for
    // four-digit years.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string path = folder + "/" + stamp + "-" + randomMailToken() + ".eml";
    // Either failure yields "", which MailSendResult reads as a message kept nowhere.
    if (!makeDirectories(folder) || !writeFileAtomically(path, text, NewFileMode::UserUmask))
        return {};
    return path;
}
