#pragma once
// A scripted social client: it records what the screen asks for, and the test then plays back
// an answer to the delegate that asked.

#include "share/facebook/FacebookClient.h"

#include <string>
#include <vector>

class FakeFacebookClient final : public FacebookClient {
public:
    struct Request {
        std::string methodName;
        FacebookParameters parameters;
        std::string httpMethod;
    };

    static LMRef<FakeFacebookClient> make() { return LMRef<FakeFacebookClient>::adopt(new FakeFacebookClient); }

    void authorize(const std::vector<std::string>& permissions, FacebookSessionDelegate* delegate) override
    {
        authorizations.push_back(permissions);
        session_ = delegate;
    }
    void logout(FacebookSessionDelegate*) override { ++logouts; }
    void requestWithMethodName(const std::string& methodName, const FacebookParameters& parameters,
                               const std::string& httpMethod, FacebookRequestDelegate* delegate) override
    {
        requests.push_back({methodName, parameters, httpMethod});
        request_ = delegate;
    }

    // --- Playing back -------------------------------------------------------------------------
    void logIn() { session_->fbDidLogin(); }
    void cancelLogIn() { session_->fbDidNotLogin(true, {kErrorDomain, 1, "The user cancelled."}); }
    void failLogIn(const std::string& text) { session_->fbDidNotLogin(false, {kErrorDomain, 2, text}); }
    void reply(const nlohmann::json& result) { request_->requestDidLoad(result); }
    void fail(const std::string& text) { request_->requestDidFailWithError({kErrorDomain, 3, text}); }

    std::vector<std::vector<std::string>> authorizations;
    std::vector<Request> requests;
    int logouts = 0;

private:
    FacebookSessionDelegate* session_ = nullptr;
    FacebookRequestDelegate* request_ = nullptr;
};
