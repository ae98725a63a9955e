// The asynchronous transfer against a loopback server: when its completion runs, and that it never
// runs for a task that was cancelled or dropped, even with the reply already in the main loop.
#include "net/HTTPTransfer.h"

#include "foundation/RunLoop.h"

#include "CannedHTTPServer.h"
#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Refused before any transfer, so its reply is posted at once.
const char* const kRefusedURL = "http://example.invalid/";

class HTTPTaskTest : public ::testing::Test {
protected:
    ~HTTPTaskTest() override { RunLoop::purgeMain(); }

    static HTTPRequest get(const std::string& url)
    {
        HTTPRequest request;
        request.url = url;
        request.timeoutSeconds = kHangLimit.count();
        return request;
    }

    // A completion that records its reply and holds `witness_`, so a test sees when it is freed.
    HTTPTask::Completion recording()
    {
        return [this, witness = witness_](const HTTPReply& reply) { reply_ = reply; };
    }
    bool completionFreed() const { return witness_.use_count() == 1; }

    std::optional<HTTPReply> reply_;
    std::shared_ptr<int> witness_ = std::make_shared<int>(0);
};

TEST_F(HTTPTaskTest, TheReplyReachesTheCompletionOnTheMainLoop)
{
    CannedHTTPServer server({{200, "hello"}});
    HTTPTask task(get(server.baseURL() + "a"), recording());
    pumpMainUntil([&] { return !server.received().empty(); });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(reply_) << "only a turn of the main loop runs it";

    pumpMainUntil([&] { return reply_.has_value(); });
    ASSERT_TRUE(reply_);
    EXPECT_TRUE(reply_->succeeded()) << reply_->error;
    EXPECT_EQ(reply_->statusCode, 200);
    EXPECT_EQ(reply_->body, "hello");
    EXPECT_TRUE(completionFreed());
}

// The transfer ends on its worker before the task is cancelled or dropped: its reply is already
// queued in the main loop, and must still not reach the completion.
TEST_F(HTTPTaskTest, AQueuedReplyOfACancelledOrDroppedTaskIsNeverDelivered)
{
    struct Case {
        const char* name;
        bool refused;  // refused at once, else a whole reply from the server
        bool dropOnly;  // dropped without a cancel first
    };
    for (const Case c : {Case{"refused, cancelled", true, false}, Case{"refused, dropped", true, true},
                         Case{"replied, cancelled", false, false}, Case{"replied, dropped", false, true}}) {
        SCOPED_TRACE(c.name);
        reply_.reset();
        CannedHTTPServer server({{200, "late"}});
        auto task = std::make_unique<HTTPTask>(get(c.refused ? kRefusedURL : server.baseURL()), recording());
        if (!c.refused)
            pumpMainUntil([&] { return !server.received().empty(); });
        std::this_thread::sleep_for(100ms);  // the worker posts its reply meanwhile
        if (!c.dropOnly) {
            task->cancel();
            RunLoop::main()->runUntilIdle();
        }
        task.reset();  // waits for the worker: its reply is in the loop by now
        RunLoop::main()->runUntilIdle();

        EXPECT_FALSE(reply_);
        EXPECT_TRUE(completionFreed()) << "a skipped completion is freed with its reply";
    }
}

TEST_F(HTTPTaskTest, CancellingATransferUnderWayEndsItUnheard)
{
    CannedHTTPServer::Response slow(200, "slow");
    slow.delaySeconds = 3;
    CannedHTTPServer server({slow});
    HTTPTask task(get(server.baseURL()), recording());
    pumpMainUntil([&] { return !server.received().empty(); });
    task.cancel();
    pumpMainUntil([&] { return completionFreed(); });

    EXPECT_TRUE(completionFreed()) << "the transfer ended before the server answered";
    EXPECT_FALSE(reply_);
}

// Nothing holds a sent task, yet its completion runs, with the reply or with the refusal.
TEST_F(HTTPTaskTest, ASentTaskCompletesWithoutAHolder)
{
    CannedHTTPServer server({{200, "pong"}});
    HTTPTask::send(get(server.baseURL() + "ping"), recording());
    pumpMainUntil([&] { return reply_.has_value(); });
    ASSERT_TRUE(reply_);
    EXPECT_EQ(reply_->body, "pong");
    EXPECT_EQ(server.received().at(0).target, "/ping");

    reply_.reset();
    HTTPTask::send(get(kRefusedURL), recording());
    pumpMainUntil([&] { return reply_.has_value(); });
    ASSERT_TRUE(reply_);
    EXPECT_FALSE(reply_->succeeded());
    EXPECT_TRUE(completionFreed());
}

}  // namespace
