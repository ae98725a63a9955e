// The request object against a loopback HTTPS server: what the upload and status requests send,
// that credentials never go over plain HTTP, and how each kind of reply ends.
#include "TwitterFixture.h"

#include "share/twitter/TwitterRequest.h"

#include "TestSupport.h"

#include <map>

namespace {

// One part of a multipart/form-data body: its header block and its bytes.
struct FormPart {
    std::string headers;
    std::string body;
};

std::string headerValue(const std::string& headers, const std::string& name)
{
    const size_t at = headers.find(name + ": ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size() + 2;
    return headers.substr(start, headers.find("\r\n", start) - start);
}

// Splits the body on the boundary the Content-Type header names, independently of the sender.
std::vector<FormPart> formParts(const CannedHTTPServer::Received& request)
{
    const std::string type = headerValue(request.headers, "Content-Type");
    const size_t at = type.find("boundary=");
    if (!type.starts_with("multipart/form-data") || at == std::string::npos)
        return {};
    const std::string delimiter = "--" + type.substr(at + 9);
    std::vector<FormPart> parts;
    size_t start = request.body.find(delimiter);
    while (start != std::string::npos) {
        start += delimiter.size();
        if (request.body.compare(start, 2, "--") == 0)
            break;
        const size_t end = request.body.find("\r\n" + delimiter, start);
        const size_t blank = request.body.find("\r\n\r\n", start);
        if (end == std::string::npos || blank == std::string::npos || blank > end)
            return {};
        parts.push_back({request.body.substr(start + 2, blank - start - 2), request.body.substr(blank + 4, end - blank - 4)});
        start = end + 2;
    }
    return parts;
}

std::string partName(const FormPart& part)
{
    const std::string disposition = headerValue(part.headers, "Content-Disposition");
    const size_t at = disposition.find("name=\"");
    return at == std::string::npos ? "" : disposition.substr(at + 6, disposition.find('"', at + 6) - at - 6);
}

class Recorder final : public TwitterRequestDelegate {
public:
    void resetTweetButton() override { ++resets; }

    TwitterRequest::Callback callback()
    {
        return [this](const std::string& text) { replies.push_back(text); };
    }
    TwitterRequest::ErrorCallback errorCallback()
    {
        return [this](const std::string& reason) { errors.push_back(reason); };
    }

    int resets = 0;
    std::vector<std::string> replies;
    std::vector<std::string> errors;
};

const std::vector<uint8_t> kPhoto = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0xff, 1, 2};
const std::string kPassword = "s3cret&pass=word";
const std::string kOk = "<rsp stat=\"ok\"><mediaid>1</mediaid></rsp>";
const std::string kFail = "<rsp stat=\"fail\"><err code=\"1001\" msg=\"Invalid twitter username or password\"/></rsp>";

class TwitterRequestTest : public TwitterFixture {
protected:
    LMRef<TwitterRequest> requestFor(const TwitterEndpoints& endpoints)
    {
        LMRef<TwitterRequest> request = TwitterRequest::twitterRequest("ada", kPassword, endpoints);
        request->setErrorCallback(recorder_.errorCallback());
        return request;
    }

    void waitForEnd(const TwitterRequest& request)
    {
        pumpMainUntil([&] { return !request.isRunning(); });
        ASSERT_FALSE(request.isRunning());
    }

    Recorder recorder_;
};

TEST_F(TwitterRequestTest, UploadSendsTheFourFieldsInOrderOverHTTPS)
{
    CannedHTTPServer server = httpsServer({{200, kOk}});
    LMRef<TwitterRequest> request = requestFor(endpointsOf(server));
    request->statuses_update("Caf\xC3\xA9 sketch", kPhoto, &recorder_, recorder_.callback());
    EXPECT_TRUE(request->isPost());
    waitForEnd(*request);

    ASSERT_EQ(server.received().size(), 1u);
    const std::vector<CannedHTTPServer::Received> received = server.received();
    const CannedHTTPServer::Received& sent = received[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/uploadAndPost");
    EXPECT_EQ(headerValue(sent.headers, "Authorization"), "") << "the form carries the credentials, nothing else";
    const std::vector<FormPart> parts = formParts(sent);
    ASSERT_EQ(parts.size(), 4u) << sent.body;
    std::vector<std::string> names;
    for (const FormPart& part : parts)
        names.push_back(partName(part));
    EXPECT_EQ(names, (std::vector<std::string>{"media", "username", "password", "message"}));
    EXPECT_EQ(parts[0].body, std::string(kPhoto.begin(), kPhoto.end()));
    EXPECT_NE(headerValue(parts[0].headers, "Content-Disposition").find("filename="), std::string::npos);
    EXPECT_EQ(headerValue(parts[0].headers, "Content-Type"), "image/png");
    EXPECT_EQ(parts[1].body, "ada");
    EXPECT_EQ(parts[2].body, kPassword);
    EXPECT_EQ(parts[3].body, "Caf\xC3\xA9 sketch");

    EXPECT_EQ(recorder_.replies, std::vector<std::string>{kOk});
    EXPECT_EQ(recorder_.resets, 1);
    EXPECT_TRUE(alerts().empty()) << "the screen's call-back shows the result";
}

TEST_F(TwitterRequestTest, StatusUpdateIsFormEncodedUTF8WithBasicAuthentication)
{
    CannedHTTPServer server = httpsServer({{200, "<status/>"}});
    LMRef<TwitterRequest> request = requestFor(endpointsOf(server));
    request->statuses_update("a&b=c d\xC3\xA9+", &recorder_, recorder_.callback());
    waitForEnd(*request);

    ASSERT_EQ(server.received().size(), 1u);
    const std::vector<CannedHTTPServer::Received> received = server.received();
    const CannedHTTPServer::Received& sent = received[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/statuses/update.xml");
    EXPECT_EQ(sent.body, "status=a%26b%3Dc%20d%C3%A9%2B");
    EXPECT_EQ(headerValue(sent.headers, "Content-Length"), std::to_string(sent.body.size()));
    EXPECT_EQ(headerValue(sent.headers, "Content-Type"), "application/x-www-form-urlencoded");
    // "ada:s3cret&pass=word" in base64.
    EXPECT_EQ(headerValue(sent.headers, "Authorization"), "Basic YWRhOnMzY3JldCZwYXNzPXdvcmQ=");
    EXPECT_EQ(recorder_.replies, std::vector<std::string>{"<status/>"});
    EXPECT_EQ(recorder_.resets, 1);
}

TEST_F(TwitterRequestTest, TimelineAndCredentialChecksAreGetsOfTheirPaths)
{
    CannedHTTPServer server = httpsServer({{200, "<statuses/>"}, {200, "<user/>"}});
    LMRef<TwitterRequest> request = requestFor(endpointsOf(server));
    request->friends_timeline(&recorder_, recorder_.callback());
    EXPECT_FALSE(request->isPost());
    waitForEnd(*request);
    request->verify_credentials(&recorder_, recorder_.callback());
    waitForEnd(*request);

    ASSERT_EQ(server.received().size(), 2u);
    EXPECT_EQ(server.received()[0].method, "GET");
    EXPECT_EQ(server.received()[0].target, "/statuses/friends_timeline.xml");
    EXPECT_EQ(server.received()[1].method, "GET");
    EXPECT_EQ(server.received()[1].target, "/account/verify_credentials.xml");
    EXPECT_EQ(recorder_.replies, (std::vector<std::string>{"<statuses/>", "<user/>"}));
}

// Whatever the operation, a plain-HTTP endpoint (loopback included) gets nothing, and the
// password shows in no log line or reason.
TEST_F(TwitterRequestTest, PlainHTTPIsRefusedWhenCredentialsWouldGo)
{
    const std::vector<std::pair<const char*, std::function<void(TwitterRequest&, Recorder&)>>> operations = {
        {"upload", [](TwitterRequest& r, Recorder& d) { r.statuses_update("hi", kPhoto, &d, d.callback()); }},
        {"status update", [](TwitterRequest& r, Recorder& d) { r.statuses_update("hi", &d, d.callback()); }},
        {"timeline", [](TwitterRequest& r, Recorder& d) { r.friends_timeline(&d, d.callback()); }},
        {"credentials", [](TwitterRequest& r, Recorder& d) { r.verify_credentials(&d, d.callback()); }},
    };
    for (const auto& [name, operate] : operations) {
        SCOPED_TRACE(name);
        CaptureLog log;
        CannedHTTPServer plain({{200, kOk}});
        std::string base = plain.baseURL();
        base.pop_back();
        Recorder recorder;
        LMRef<TwitterRequest> request = TwitterRequest::twitterRequest("ada", kPassword, {base, base, ""});
        request->setErrorCallback(recorder.errorCallback());
        operate(*request, recorder);
        waitForEnd(*request);

        EXPECT_TRUE(plain.received().empty());
        EXPECT_TRUE(recorder.replies.empty());
        EXPECT_EQ(recorder.resets, 1);
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        for (const std::string& reason : recorder.errors)
            EXPECT_EQ(reason.find(kPassword), std::string::npos) << reason;
        PresentationRegistry::shared().clear();
    }
}

// The upload's replies: only a 2xx with the success marker is a post; the failure marker is the
// service's refusal; everything else is a failed upload shown to the user.
TEST_F(TwitterRequestTest, UploadRepliesEndAsPostedRefusedOrFailed)
{
    using Outcome = TwitterRequest::UploadOutcome;
    struct Case {
        const char* name;
        int status;
        std::string body;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"2xx with the marker", 200, kOk, Outcome::Posted},
        {"201 with the marker", 201, kOk, Outcome::Posted},
        {"2xx without the marker", 200, "<rsp><mediaid>1</mediaid></rsp>", Outcome::Failed},
        {"2xx empty", 200, "", Outcome::Failed},
        {"2xx garbage", 200, std::string("\x00\xff<rsp stat=", 12), Outcome::Failed},
        {"2xx with both markers", 200, kOk + kFail, Outcome::Refused},
        {"refusal", 200, kFail, Outcome::Refused},
        {"401 refusal", 401, kFail, Outcome::Refused},
        {"4xx with the success marker", 403, kOk, Outcome::Failed},
        {"5xx empty", 500, "", Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedHTTPServer server = httpsServer({{c.status, c.body}});
        Recorder recorder;
        LMRef<TwitterRequest> request = TwitterRequest::twitterRequest("ada", kPassword, endpointsOf(server));
        request->statuses_update("hi", kPhoto, &recorder, recorder.callback());
        waitForEnd(*request);

        EXPECT_EQ(recorder.resets, 1);
        if (c.outcome == Outcome::Failed) {
            EXPECT_TRUE(recorder.replies.empty());
            EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Twitter", TwitterRequest::kUploadFailedMessage}}));
        } else {
            EXPECT_EQ(recorder.replies, std::vector<std::string>{c.body});
            EXPECT_TRUE(alerts().empty());
            EXPECT_EQ(TwitterRequest::reportsPosted(c.body), c.outcome == Outcome::Posted);
        }
        PresentationRegistry::shared().clear();
    }
}

TEST_F(TwitterRequestTest, AnUnreachableOrUntrustedServerFailsTheUpload)
{
    CannedHTTPServer server = httpsServer({{200, kOk}});
    TwitterEndpoints untrusted = endpointsOf(server);
    untrusted.certificateAuthorities = makeSelfSignedIdentity("IP:127.0.0.1").certificatePEM;
    LMRef<TwitterRequest> request = requestFor(untrusted);
    request->statuses_update("hi", kPhoto, &recorder_, recorder_.callback());
    waitForEnd(*request);

    EXPECT_TRUE(recorder_.replies.empty());
    EXPECT_EQ(recorder_.resets, 1);
    EXPECT_EQ(alerts(), (std::vector<ShownAlert>{{"Twitter", TwitterRequest::kUploadFailedMessage}}));
}

TEST_F(TwitterRequestTest, StatusRepliesOtherThanAWhole2xxGoToTheErrorCallback)
{
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{{401, "<error/>"}, {200, ""}, {503, ""}}) {
        SCOPED_TRACE(status);
        CannedHTTPServer server = httpsServer({{status, body}});
        Recorder recorder;
        LMRef<TwitterRequest> request = TwitterRequest::twitterRequest("ada", kPassword, endpointsOf(server));
        request->setErrorCallback(recorder.errorCallback());
        request->verify_credentials(&recorder, recorder.callback());
        waitForEnd(*request);

        EXPECT_EQ(server.received().size(), 1u) << "a refused login is not tried again";
        EXPECT_TRUE(recorder.replies.empty());
        EXPECT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.resets, 1);
    }
}

TEST_F(TwitterRequestTest, ACancelledRequestReachesNobody)
{
    CannedHTTPServer::Response slow(200, kOk);
    slow.delaySeconds = 0.3;
    CannedHTTPServer server = httpsServer({slow});
    LMRef<TwitterRequest> request = requestFor(endpointsOf(server));
    request->statuses_update("hi", kPhoto, &recorder_, recorder_.callback());
    pumpMainUntil([&] { return !server.received().empty(); });
    request->cancel();
    request = nullptr;
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    pumpMainUntil([&] { return std::chrono::steady_clock::now() > settle; });

    EXPECT_TRUE(recorder_.replies.empty());
    EXPECT_EQ(recorder_.resets, 0);
    EXPECT_TRUE(alerts().empty());
}

} // namespace
