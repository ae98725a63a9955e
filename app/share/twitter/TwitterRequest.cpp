/*
 * Runs one transfer at a time for the short-message service. Each operation stores the delegate
 * and callback, builds an HTTPRequest and starts an HTTPTask whose end is routed back to
 * finishConnection or, for photo posts, requestFinished. On success the callback gets the reply
 * body. Plain-request failures go to the error callback, while failed photo posts show an alert.
 * Every end calls reset, which drops the task and re-enables the delegate's tweet button.
 */
#include "share/twitter/TwitterRequest.h"

#include "net/PercentEncoding.h"
#include "ui/AlertView.h"

LMRef<TwitterRequest> TwitterRequest::twitterRequest(const std::string& username, const std::string& password,
                                              const TwitterEndpoints& endpoints)
{
    // The init step always succeeds; the credentials are set after construction.
    LMRef<TwitterRequest> request = lmInit(new TwitterRequest(endpoints), [](TwitterRequest&) { return true; });
    request->setUsername(username);
    request->setPassword(password);
    return request;
}

TwitterRequest::~TwitterRequest() = default;

// --- The service's operations -----------------------------------------------------------------

void TwitterRequest::friends_timeline(TwitterRequestDelegate* delegate, Callback callback)
{
    isPost_ = false;
    store(delegate, std::move(callback));
    request(endpoints_.apiURL + TwitterEndpoints::kFriendsTimelinePath);
}

void TwitterRequest::statuses_update(const std::string& status, TwitterRequestDelegate* delegate, Callback callback)
{
    isPost_ = true;
    store(delegate, std::move(callback));
    // The status is percent-encoded as the form's only field, and request sends it as the POST
    // body.
    requestBody_ = "status=" + percentEncode(status);
    request(endpoints_.apiURL + TwitterEndpoints::kStatusUpdatePath);
}

void TwitterRequest::verify_credentials(TwitterRequestDelegate* delegate, Callback callback)
{
    store(delegate, std::move(callback));
    request(endpoints_.apiURL + TwitterEndpoints::kVerifyCredentialsPath);
}

void TwitterRequest::statuses_update(const std::string& message, const std::vector<uint8_t>& photo,
                                     TwitterRequestDelegate* delegate, Callback callback)
{
    isPost_ = true;
    store(delegate, std::move(callback));
    HTTPRequest upload = baseRequest(endpoints_.uploadURL + TwitterEndpoints::kUploadAndPostPath);
    upload.method = "POST";
    // A multipart form: the photo bytes as a PNG file part, then the credentials and message as
    // plain fields, so this path uses no basic authentication.
    upload.form = {
        {"media", std::string(photo.begin(), photo.end()), "media.png", "image/png"},
        {"username", username_, "", ""},
        {"password", password_, "", ""},
        {"message", message, "", ""},
    };
    upload.sendsCredentials = true;
    start(std::move(upload), &TwitterRequest::requestFinished);
}

void TwitterRequest::request(const std::string& url)
{
    HTTPRequest request = baseRequest(url);
    // Every API request carries the username and password as basic credentials.
    request.basicCredentials = HTTPBasicCredentials{username_, password_};
    if (isPost_) {
        request.method = "POST";
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        request.body = requestBody_;  // its length is the body's, counted by the transfer
    }
    start(std::move(request), &TwitterRequest::finishConnection);
}

void TwitterRequest::cancel()
{
    // The receivers are cleared before the task goes, so nothing reaches them afterwards and reset
    // no longer calls resetTweetButton.
    delegate_ = nullptr;
    callback_ = nullptr;
    errorCallback_ = nullptr;
    task_.reset();
}

// --- Ends of a transfer -----------------------------------------------------------------------

void TwitterRequest::finishConnection(const HTTPReply& reply)
{
    if (!reply.succeeded()) {
        connectionDidFailWithError(reply.error);
        return;
    }
    connectionDidFinishLoading(reply);
}

void TwitterRequest::connectionDidFinishLoading(const HTTPReply& reply)
{
    // A reply with status 500 and a body fails with "status 500". An empty body fails as "an empty
    // reply" whatever the status.
    if (!isSuccessStatus(reply.statusCode) || reply.body.empty()) {
        connectionDidFailWithError(reply.body.empty() ? "an empty reply"
                                                      : "status " + std::to_string(reply.statusCode));
        return;
    }
    if (callback_)
        callback_(reply.body);
    reset();
}

void TwitterRequest::connectionDidFailWithError(const std::string& reason)
{
    if (errorCallback_)
        errorCallback_(reason);
    reset();
}

void TwitterRequest::requestFinished(const HTTPReply& reply)
{
    // Only Failed raises the alert; Refused and Posted both pass the body to the callback.
    if (classifyUploadReply(reply) == UploadOutcome::Failed) {
        requestFailed();
        return;
    }
    if (callback_)
        callback_(reply.body);
    reset();
}

void TwitterRequest::requestFailed()
{
    // The alert has no delegate, and the error callback is not called on this path.
    AlertView::alertView("Twitter", kUploadFailedMessage, nullptr, "OK")->show();
    reset();
}

TwitterRequest::UploadOutcome TwitterRequest::classifyUploadReply(const HTTPReply& reply)
{
    if (!reply.succeeded())
        return UploadOutcome::Failed;
    // The fail marker is checked first, so a body holding both markers is Refused. A completed
    // transfer with neither marker, or with a non-success status, is Failed.
    if (reply.body.find(kFailMarker) != std::string::npos)
        return UploadOutcome::Refused;
    if (isSuccessStatus(reply.statusCode) && reportsPosted(reply.body))
        return UploadOutcome::Posted;
    return UploadOutcome::Failed;
}

bool TwitterRequest::reportsPosted(const std::string& replyText)
{
    return replyText.find(kSuccessMarker) != std::string::npos && replyText.find(kFailMarker) == std::string::npos;
}

// --- Helpers ----------------------------------------------------------------------------------

HTTPRequest TwitterRequest::baseRequest(const std::string& url) const
{
    HTTPRequest request;
    request.url = url;
    request.certificateAuthorities = endpoints_.certificateAuthorities;
    return request;
}

void TwitterRequest::start(HTTPRequest request, void (TwitterRequest::*finished)(const HTTPReply&))
{
    // The transfer holds the request until its end is reported; replacing or cancelling the
    // task silences it.
    LMRef<TwitterRequest> self(this);
    task_ = std::make_unique<HTTPTask>(std::move(request),
                                       [self, finished](const HTTPReply& reply) { (self.get()->*finished)(reply); });
}

void TwitterRequest::store(TwitterRequestDelegate* delegate, Callback callback)
{
    delegate_ = delegate;
    callback_ = std::move(callback);
}

// Frees the transfer and lets the screen take a new tweet.
void TwitterRequest::reset()
{
    task_.reset();
    if (delegate_)
        delegate_->resetTweetButton();
}
