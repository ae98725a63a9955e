/*
 * Tests the score clients against canned HTTP servers on the loopback address. Each test points
 * the server settings at a server, starts a post or request, and runs the main run loop until the
 * delegate's call-backs arrive or the hang limit passes. A Recorder serves as the delegate and
 * keeps the call-backs in order with what was parsed at each. The settings are set through static
 * calls, so the fixture's TearDown puts the URL, reply cap, time-out and certificate authorities
 * back to their defaults before the next test. Each exchange is checked from both ends: what the
 * client reports and what the server received.
 */
#include "CannedHTTPServer.h"
#include "TestIdentity.h"
#include "TestSupport.h"

#include "foundation/RunLoop.h"
#include "lumaralive/LLException.h"
#include "lumaralive/LLScoreServerPost.h"
#include "lumaralive/LLScoreServerRequest.h"
#include "lumaralive/LLServerSettings.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Response = CannedHTTPServer::Response;

// Records the call-backs in order, with what the client showed at that moment.
class Recorder : public LLScoreServerDelegate {
public:
    // Call-back names in arrival order; tests clear it between rounds and wait on its size.
    std::vector<std::string> calls;
    // Left without a value when parseScores finds no usable list; the unusable-reply test sets it
    // to an empty array first so that this shows.
    std::optional<PropertyValue::Array> scores;
    // Stays -1 until a rankOk arrives.
    int32_t rank = -1;

    void scorePostOk(LLScoreServerPost&) override { calls.push_back("postOk"); }
    void scorePostFail(LLScoreServerPost&) override { calls.push_back("postFail"); }
    void scoreRequestOk(LLScoreServerRequest& request) override
    {
        calls.push_back("requestOk");
        scores = request.parseScores();
    }
    void scoreRequestRankOk(LLScoreServerRequest& request) override
    {
        calls.push_back("rankOk");
        rank = request.parseRank();
    }
    void scoreRequestFail(LLScoreServerRequest&) override { calls.push_back("requestFail"); }
};

// Runs the main loop until `count` call-backs arrived, or the hang limit passed.
bool waitForCalls(const Recorder& recorder, std::size_t count)
{
    const LMRef<RunLoop> loop = RunLoop::main();
    bool timedOut = false;
    // A one-shot guard that sets timedOut, so runUntil stops even when the call-backs never come.
    LMRef<Timer> guard = loop->scheduleTimer(kHangLimit.count(), false, [&](Timer&) { timedOut = true; });
    loop->runUntil([&] { return recorder.calls.size() >= count || timedOut; });
    // The timer captures timedOut by reference, so it must not fire once this function has
    // returned.
    guard->invalidate();
    // Judged by the count rather than by timedOut, so call-backs that arrived just as the guard
    // fired still count.
    return recorder.calls.size() >= count;
}

// A TCP socket bound to a free port on 127.0.0.1, whose number goes to `port`; -1 on failure.
int loopbackSocket(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0, so bind picks a free port and getsockname reads back which one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // fd is tested first, so bind and getsockname never run on a failed socket.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Converted from network byte order.
    port = ntohs(address.sin_port);
    return fd;
}

class ScoreClientTest : public ::testing::Test {
protected:
    void useServer(const CannedHTTPServer& server) { LLServerSettings::setServerURL(server.baseURL()); }
    void TearDown() override
    {
        LLServerSettings::setServerURL("");
        LLServerSettings::setMaxReplyBytes(LLServerSettings::kDefaultMaxReplyBytes);
        LLServerSettings::setRequestTimeoutSeconds(LLServerSettings::kDefaultRequestTimeoutSeconds);
        LLServerSettings::setCertificateAuthorities("");
    }

    LMRef<Recorder> recorder = LMRef<Recorder>::adopt(new Recorder);
};

// Plain http is taken only for loopback hosts (any 127.x.x.x, localhost, [::1]); a name that
// merely begins with 127 is refused, as are other schemes and the empty string, while https goes
// to any host.
TEST(ScoreURLConnectionTest, AllowsHTTPSAnywhereAndPlainHTTPOnlyToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://scores.example/api/post-score", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.1.2.3/", true},
        {"http://localhost/", true},
        {"http://[::1]:80/", true},
        {"http://example.com/", false},
        {"http://127.example.com/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(LLURLConnection::isAllowedURL(url), allowed) << url;
}

// The body lists the score's fields with keys sorted regardless of case, then the game name, hash
// and protocol version.
TEST_F(ScoreClientTest, PostSignsTheValuesInCaseInsensitiveKeyOrderFollowedByTheKey)
{
    struct Case {
        PropertyValue::Dictionary score;
        std::string key;
        std::string body;
    };
    // In the second case the case-blind order is lm_playername, Points, score (l < p < s),
    // although in byte order 'P' sorts before 'l'. Space becomes %20, '+' %2B, '&' %26, '=' %3D,
    // and UTF-8 bytes are escaped one by one as %C3%AB.
    const Case cases[] = {
        {{{"score", 99}, {"Points", 7}},
         "k",
         "Points=7&score=99&lm_gamename=My%20Game&lm_hash=dffec945efd60db3d946c6a9fda11f60&lm_prot_ver=1.1"},
        // Byte order would put "Points" before "lm_playername"; the hash covers the raw values.
        {{{"score", 1234}, {"Points", "a&b=c"}, {"lm_playername", "Zo\xC3\xAB +1"}},
         "s3cret key",
         "lm_playername=Zo%C3%AB%20%2B1&Points=a%26b%3Dc&score=1234&lm_gamename=My%20Game"
         "&lm_hash=900c363c0cea455cc872a85f4b6d661b&lm_prot_ver=1.1"},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, so received() holds only this case's request.
        CannedHTTPServer server({{200, "OK"}});
        useServer(server);
        auto post = LLScoreServerPost::serverWithGameName("My Game", c.key, recorder.get());
        ASSERT_TRUE(post->sendScore(c.score));
        // With the default time-out setting the request carries 10 seconds.
        EXPECT_EQ(post->connection()->request().timeoutSeconds, 10);
        ASSERT_TRUE(waitForCalls(*recorder, 1));
        // Cleared so that the next case waits for its own call-back.
        recorder->calls.clear();

        const auto received = server.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_EQ(received[0].target, "/api/post-score");
        EXPECT_NE(received[0].headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
        EXPECT_EQ(received[0].body, c.body);
        // The key signs the request but never travels in it.
        EXPECT_EQ(received[0].body.find(c.key), std::string::npos);
    }
}

TEST_F(ScoreClientTest, PostRepliesSetStatusRankingAndUpdateFlag)
{
    struct Case {
        Response response;
        const char* call;
        int32_t status;
        uint64_t ranking;
        bool updated;
    };
    // One client through all replies: each submit starts afresh, ranking and flag carry over.
    const Case cases[] = {
        {{200, "OK:ranking=12,score_updated=1"}, "postOk", LLPostStatusOK, 12, true},
        {{200, "OK"}, "postOk", LLPostStatusOK, 12, true},
        {{200, "OK:score_updated=no,junk,ranking=-4"}, "postOk", LLPostStatusOK, 0, false},
        {{200, "OK:ranking=3:ranking=9"}, "postOk", LLPostStatusOK, 3, false},
        {{200, "ERROR: bad hash"}, "postFail", LLPostStatusServerRefused, 3, false},
        {{200, ""}, "postFail", LLPostStatusServerRefused, 3, false},
        {{500, "OK"}, "postFail", LLPostStatusServerRefused, 3, false},
    };
    std::vector<Response> responses;
    for (const Case& c : cases)
        responses.push_back(c.response);
    CannedHTTPServer server(responses);
    useServer(server);
    CaptureLog log;  // the refused posts are logged
    auto post = LLScoreServerPost::serverWithGameName("g", "k", recorder.get());
    // Traced through the table: "ranking=12,score_updated=1" sets 12 and true; a bare "OK" leaves
    // both as they were; in "score_updated=no,junk,ranking=-4" the flag becomes false, the junk is
    // passed over and the negative ranking reads as 0; "ranking=3:ranking=9" gives 3, not 9. The
    // three refusals (an error body, an empty body, status 500 with an OK body) change neither
    // value.
    for (const Case& c : cases) {
        recorder->calls.clear();
        ASSERT_TRUE(post->updateScore({{"lm_playername", "p"}, {"score", 1}}));
        ASSERT_TRUE(waitForCalls(*recorder, 1)) << c.response.body;
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.call}) << c.response.body;
        EXPECT_EQ(post->postStatus(), c.status) << c.response.body;
        EXPECT_EQ(post->ranking(), c.ranking) << c.response.body;
        EXPECT_EQ(post->scoreDidUpdate(), c.updated) << c.response.body;
        // Once its call-back has come, the client holds no connection.
        EXPECT_EQ(post->connection(), nullptr);
    }
    // updateScore posts to update-score, unlike sendScore's post-score.
    EXPECT_EQ(server.received().front().target, "/api/update-score");
    // A refused 200 reply is logged with its body, a status other than 200 as "HTTP status N:
    // body".
    EXPECT_TRUE(log.contains("lumaralive: Post Score failed. Reason: ERROR: bad hash"));
    EXPECT_TRUE(log.contains("lumaralive: Post Score failed. Reason: HTTP status 500: OK"));
}

// A newline in the reply is logged as a space, so a reply cannot add lines of its own to the log.
// The key appears in no line.
TEST_F(ScoreClientTest, RefusedPostIsLoggedWithoutControlCharacters)
{
    CannedHTTPServer server({{200, "DENIED\nforged line"}});
    useServer(server);
    CaptureLog log;
    auto post = LLScoreServerPost::serverWithGameName("g", "secret-key", recorder.get());
    ASSERT_TRUE(post->sendScore({{"score", 1}}));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_TRUE(log.contains("lumaralive: Post Score failed. Reason: DENIED forged line"));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("secret-key"), std::string::npos);
}

TEST_F(ScoreClientTest, RedirectEndsThePostWithoutFollowingIt)
{
    CannedHTTPServer server({{302, "", "Location: /elsewhere\r\n"}, {200, "OK"}});
    useServer(server);
    CaptureLog log;
    auto post = LLScoreServerPost::serverWithGameName("g", "k", recorder.get());
    ASSERT_TRUE(post->sendScore({{"score", 1}}));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"postFail"});
    EXPECT_EQ(post->postStatus(), LLPostStatusServerRefused);
    // A single request reached the server, so the Location was not followed and the second canned
    // reply went unused.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(log.contains("lumaralive: Post Score failed. Reason: HTTP status 302: "));
}

TEST_F(ScoreClientTest, UnreachableServerFailsThePost)
{
    // A port that was just free and has no listener.
    uint16_t port = 0;
    const int probe = loopbackSocket(port);
    ASSERT_GE(probe, 0);
    // Closed before the post, so the connection attempt finds nothing listening.
    close(probe);
    LLServerSettings::setServerURL("http://127.0.0.1:" + std::to_string(port));

    CaptureLog log;
    auto post = LLScoreServerPost::serverWithGameName("g", "k", recorder.get());
    ASSERT_TRUE(post->sendScore({{"score", 1}}));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"postFail"});
    // A connection that never forms reads as LLPostStatusConnectionFailed, not as a refusal, and
    // the log carries the transfer library's own wording.
    EXPECT_EQ(post->postStatus(), LLPostStatusConnectionFailed);
    EXPECT_TRUE(log.contains("Couldn't connect to server"));
}

TEST_F(ScoreClientTest, NothingStartsWithoutAnAllowedServer)
{
    auto post = LLScoreServerPost::serverWithGameName("g", "k", recorder.get());
    auto request = LLScoreServerRequest::serverWithGameName("g", recorder.get());
    CaptureLog log;
    // Covers a missing URL and a plain-http URL to a remote host: both calls return false and
    // leave no connection.
    for (const char* url : {"", "http://example.com/"}) {
        LLServerSettings::setServerURL(url);
        EXPECT_FALSE(post->sendScore({{"score", 1}})) << url;
        EXPECT_FALSE(request->requestRankForScore(1, "")) << url;
        EXPECT_EQ(post->connection(), nullptr);
        EXPECT_EQ(request->connection(), nullptr);
    }
    // Draining the loop shows that no call-back was queued for later either.
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ScoreClientTest, BadScoresRaiseBeforeAnythingIsSent)
{
    CannedHTTPServer server({});
    useServer(server);
    auto post = LLScoreServerPost::serverWithGameName("g", "k", recorder.get());
    const auto expectRaise = [&](const PropertyValue::Dictionary& score, bool update, const char* name,
                                 const char* reason) {
        try {
            // Each case picks the entry point it exercises; only the exception matters, not the
            // result.
            update ? post->updateScore(score) : post->sendScore(score);
            ADD_FAILURE() << "no exception for " << name;
        } catch (const LLException& e) {
            EXPECT_EQ(e.name(), name);
            EXPECT_EQ(e.reason(), reason);
        }
        // Checked after the throw as well, so a refused score leaves no connection behind.
        EXPECT_EQ(post->connection(), nullptr);
    };
    // updateScore needs lm_playername; an array or a date value is refused by addValue under
    // either entry point.
    expectRaise({{"score", 1}}, true, "LumaraLive:updateScore", "lm_playername not found");
    expectRaise({{"a", 1}, {"z", PropertyValue::Array{}}}, false, "Invalid format for value",
                "Invalid format for value. addValue");
    expectRaise({{"lm_playername", "p"}, {"when", PropertyDate{}}}, true, "Invalid format for value",
                "Invalid format for value. addValue");
}

TEST_F(ScoreClientTest, ScoreListAndRankRequestsBuildEscapedQueriesAndParseReplies)
{
    // The list holds an entry, a null entry and an entry with a null name, and the "more" flag
    // beside it; the rank reply is 42 with spaces, tabs and line breaks around it.
    CannedHTTPServer server({{200, R"({"scores":[{"cc_playername":"x","cc_score":5},null,)"
                                   R"({"cc_playername":null,"cc_score":3}],"more":true})"},
                             {200, " \r\n\t42 \r\n"}});
    useServer(server);
    auto request = LLScoreServerRequest::serverWithGameName("My Game&x=1", recorder.get());
    // Arguments 2, 10, 20, 1 land in the query as querytype=2, limit=10, offset=20, flags=1, in
    // the order querytype, offset, limit, flags. The category is escaped like the game name, and a
    // missing device is sent empty.
    ASSERT_TRUE(request->requestScores(2, 10, 20, 1, "a b&c"));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    ASSERT_TRUE(request->requestRankForScore(500, "weekly/all"));
    ASSERT_TRUE(waitForCalls(*recorder, 2));

    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"requestOk", "rankOk"}));
    ASSERT_TRUE(recorder->scores.has_value());
    // A null entry is left out, and so is a null field; the rest of the list stays.
    const PropertyValue::Array expected{PropertyValue::Dictionary{{"cc_playername", "x"}, {"cc_score", 5}},
                                        PropertyValue::Dictionary{{"cc_score", 3}}};
    EXPECT_EQ(*recorder->scores, expected);
    // The whitespace around the rank is trimmed away.
    EXPECT_EQ(recorder->rank, 42);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/api/get-scores?gamename=My%20Game%26x%3D1&querytype=2&offset=20&limit=10"
                                  "&flags=1&category=a%20b%26c&device=");
    // The rank request escapes '/' in the category as %2F.
    EXPECT_EQ(received[1].target, "/api/get-rank-for-score?gamename=My%20Game%26x%3D1&category=weekly%2Fall&score=500");
}

TEST_F(ScoreClientTest, UnusableRepliesGiveNoScoresOrFailTheRequest)
{
    struct Case {
        Response response;
        const char* call;
    };
    const Case cases[] = {
        {{200, "{not json"}, "requestOk"},
        {{200, R"({"scores":5})"}, "requestOk"},
        {{200, R"([{"scores":[]}])"}, "requestOk"},
        {{200, R"({"scores":)" + std::string(100, '[') + std::string(100, ']') + "}"}, "requestOk"},
        {{404, R"({"scores":[]})"}, "requestFail"},
        {{301, "", "Location: /api/get-scores\r\n"}, "requestFail"},
        {{200, std::string(500, ' ') + R"({"scores":[]})"}, "requestFail"},  // over the reply cap
    };
    // Not JSON, a non-array scores field, a top-level array and a list nested 100 arrays deep all
    // still call back requestOk, but with no scores. A 404 and a redirect fail the request. The
    // last reply is 500 spaces plus 13 bytes, 513 in all, over the cap; the deep one is 211.
    std::vector<Response> responses;
    for (const Case& c : cases)
        responses.push_back(c.response);
    CannedHTTPServer server(responses);
    useServer(server);
    LLServerSettings::setMaxReplyBytes(400);  // only the last reply is longer
    CaptureLog log;
    auto request = LLScoreServerRequest::serverWithGameName("g", recorder.get());
    for (const Case& c : cases) {
        recorder->calls.clear();
        // Given a value first, so that finding it empty after the call shows parseScores ran and
        // gave nothing.
        recorder->scores = PropertyValue::Array{};
        ASSERT_TRUE(request->requestScores(0, 10, 0, 0));
        ASSERT_TRUE(waitForCalls(*recorder, 1)) << c.response.body;
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.call}) << c.response.body;
        if (std::string(c.call) == "requestOk") {
            EXPECT_FALSE(recorder->scores.has_value()) << c.response.body;
        }
    }
    EXPECT_TRUE(log.contains("lumaralive: Score request failed. Reason: HTTP status 404: {\"scores\":[]}"));
    EXPECT_TRUE(log.contains("lumaralive: Score request failed. Reason: reply larger than 400 bytes"));
}

TEST_F(ScoreClientTest, ANewRequestReplacesTheRunningOne)
{
    // Whichever connection reaches the server first, both replies read as rank 7.
    CannedHTTPServer server({{200, "7"}, {200, "7"}});
    useServer(server);
    auto request = LLScoreServerRequest::serverWithGameName("g", recorder.get());
    ASSERT_TRUE(request->requestScores(0, 10, 0, 0));
    // Issued while the first request is still running and replaces it.
    ASSERT_TRUE(request->requestRankForScore(1, ""));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    RunLoop::main()->runUntilDate(RunLoop::main()->now() + 0.3);  // room for a stray first reply
    // A reply to the replaced request would have shown as requestOk or requestFail; none does.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"rankOk"});
    EXPECT_EQ(recorder->rank, 7);
}

// Posts to a loopback HTTPS server: refused unless its certificate chains to a trusted
// authority and names the host; the server then never sees the request. The reason is logged.
TEST_F(ScoreClientTest, HTTPSServersMustProveWhoTheyAre)
{
    // One identity names the loopback address the server listens on; the other names a different
    // host.
    const TestIdentity loopback = makeSelfSignedIdentity("IP:127.0.0.1");
    const TestIdentity elsewhere = makeSelfSignedIdentity("DNS:scores.example");
    struct Case {
        const char* name;
        const TestIdentity& served;
        std::string trusted;  // empty: the system's authorities
        const char* call;
        const char* logged;
    };
    // A self-signed certificate fails against the system's authorities. The same one trusted
    // outright succeeds. A trusted certificate for another host fails on the host name.
    const Case cases[] = {
        {"self-signed", loopback, "", "postFail", "SSL certificate problem"},
        {"trusted", loopback, loopback.certificatePEM, "postOk", nullptr},
        {"another host's", elsewhere, elsewhere.certificatePEM, "postFail", "target host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedHTTPServer server({{200, "OK"}}, c.served);
        useServer(server);
        LLServerSettings::setCertificateAuthorities(c.trusted);
        recorder->calls.clear();
        CaptureLog log;
        auto post = LLScoreServerPost::serverWithGameName("g", "secret-key", recorder.get());
        ASSERT_TRUE(post->sendScore({{"score", 1}}));
        ASSERT_TRUE(waitForCalls(*recorder, 1));
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.call});
        // A refused handshake happens before any request is sent, so the server counts none; a
        // trusted one counts exactly one.
        EXPECT_EQ(server.received().size(), c.logged ? 0u : 1u);
        if (c.logged) {
            // Certificate refusals read as connection failures, not as server refusals.
            EXPECT_EQ(post->postStatus(), LLPostStatusConnectionFailed);
            EXPECT_TRUE(log.contains("lumaralive: Post Score failed. Reason: "));
            EXPECT_TRUE(log.contains(c.logged));
        }
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("secret-key"), std::string::npos);
    }
}

TEST_F(ScoreClientTest, ASilentServerFailsTheRequestAfterTheTimeOut)
{
    // Accepts connections (the kernel does, from the backlog) and never answers.
    uint16_t port = 0;
    const int silent = loopbackSocket(port);
    ASSERT_GE(silent, 0);
    // Without listen the connection would be refused at once, as in the unreachable-server test;
    // with it, only the time-out can end the request.
    ASSERT_EQ(listen(silent, 4), 0);
    LLServerSettings::setServerURL("http://127.0.0.1:" + std::to_string(port));
    // The hang limit in waitForCalls must be longer than this for the failure to be seen.
    LLServerSettings::setRequestTimeoutSeconds(0.3);

    CaptureLog log;
    auto request = LLScoreServerRequest::serverWithGameName("g", recorder.get());
    // Timed from before the request, so the check below shows the failure did not come early.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(request->requestRankForScore(1, ""));
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Closed only after the wait, so the listener cannot end the connection before the time-out
    // does.
    close(silent);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"requestFail"});
    EXPECT_GE(waited, 0.3) << "failed before the time-out";
    EXPECT_TRUE(log.contains("lumaralive: Score request failed. Reason: "));
    // The transfer library words it "timed out" past the connection and "timeout" when a slow
    // machine is still connecting at the deadline.
    EXPECT_TRUE(log.contains("timed out") || log.contains("timeout"));
}

}  // namespace
