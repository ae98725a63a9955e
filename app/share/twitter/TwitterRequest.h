#pragma once
// One request to the short-message service (timeline, status update, credential check, with basic
// authentication) or to the photo upload-and-post service (a multipart form with the picture, the
// user's name and password and the message). The transfer runs on a worker; its end reaches the
// delegate and call-backs on the main thread. Credentials go over HTTPS only and are never
// logged or stored.

#include "share/twitter/TwitterEndpoints.h"

#include "LMObject.h"
#include "net/HTTPTransfer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The screen a request reports to. Not retained by the request.
class TwitterRequestDelegate {
public:
    // The transfer has ended, either way: the screen can take a new tweet.
    virtual void resetTweetButton() {}

protected:
    ~TwitterRequestDelegate() = default;
};

class TwitterRequest : public LMObject {
public:
    // The reply text of a whole, successful reply.
    using Callback = std::function<void(const std::string& replyText)>;
    // Why a request failed (no credentials in it).
    using ErrorCallback = std::function<void(const std::string& reason)>;

    enum class UploadOutcome { Posted, Refused, Failed };

    static LMRef<TwitterRequest> twitterRequest(const std::string& username, const std::string& password,
                                         const TwitterEndpoints& endpoints);

    const std::string& username() const { return username_; }
    void setUsername(const std::string& username) { username_ = username; }
    const std::string& password() const { return password_; }
    void setPassword(const std::string& password) { password_ = password; }
    TwitterRequestDelegate* delegate() const { return delegate_; }
    void setDelegate(TwitterRequestDelegate* delegate) { delegate_ = delegate; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setErrorCallback(ErrorCallback errorCallback) { errorCallback_ = std::move(errorCallback); }
    bool isPost() const { return isPost_; }
    void setIsPost(bool isPost) { isPost_ = isPost; }
    // The form-encoded body of a status update.
    const std::string& requestBody() const { return requestBody_; }
    bool isRunning() const { return static_cast<bool>(task_); }

    // --- The service's operations -------------------------------------------------------------
    void friends_timeline(TwitterRequestDelegate* delegate, Callback callback);
    // The status goes as "status=" and its UTF-8 bytes percent-encoded.
    void statuses_update(const std::string& status, TwitterRequestDelegate* delegate, Callback callback);
    void verify_credentials(TwitterRequestDelegate* delegate, Callback callback);
    // Posts the picture (PNG data) with the message through the upload-and-post service.
    void statuses_update(const std::string& message, const std::vector<uint8_t>& photo,
                         TwitterRequestDelegate* delegate, Callback callback);
    // Starts a GET, or a form POST of `requestBody` when `isPost`, with basic authentication.
    void request(const std::string& url);
    // Ends a transfer under way and forgets the delegate and call-backs, so nothing reaches a
    // screen that has gone.
    void cancel();

    // --- Ends of a transfer (main thread) -----------------------------------------------------
    // Status endpoints: a 2xx reply with a body goes to the call-back; anything else fails.
    void connectionDidFinishLoading(const HTTPReply& reply);
    void connectionDidFailWithError(const std::string& reason);
    // Upload: a posted or refused reply goes to the call-back, every other reply fails.
    void requestFinished(const HTTPReply& reply);
    // Tells the user the picture did not go.
    void requestFailed();

    // What an upload reply means: posted only with a 2xx status and the success marker; refused
    // when the service reports the failure marker; failed otherwise (transport error, other
    // status, empty or unreadable reply).
    static UploadOutcome classifyUploadReply(const HTTPReply& reply);
    // Whether a reply text reports the post: the success marker and no failure marker.
    static bool reportsPosted(const std::string& replyText);

    static constexpr const char* kFailMarker = "rsp stat=\"fail\"";
    static constexpr const char* kSuccessMarker = "rsp stat=\"ok\"";
    static constexpr const char* kUploadFailedMessage = "There was a problem submitting your image. Please try it again.";

    ~TwitterRequest() override;

protected:
    explicit TwitterRequest(TwitterEndpoints endpoints) : endpoints_(std::move(endpoints)) {}

private:
    HTTPRequest baseRequest(const std::string& url) const;
    void start(HTTPRequest request, void (TwitterRequest::*finished)(const HTTPReply&));
    void store(TwitterRequestDelegate* delegate, Callback callback);
    void finishConnection(const HTTPReply& reply);
    void reset();

    TwitterEndpoints endpoints_;
    std::string username_;
    std::string password_;
    TwitterRequestDelegate* delegate_ = nullptr;
    Callback callback_;
    ErrorCallback errorCallback_;
    bool isPost_ = false;
    std::string requestBody_;
    std::unique_ptr<HTTPTask> task_;
};
