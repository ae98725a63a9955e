#pragma once
// The social network's client as this program uses it: a client made with the application's
// identifier signs the user in for a list of permissions, signs out, and sends requests by
// method name. Answers come to the delegates given with each call, possibly before the call
// returns; the delegates are not retained.
//
// No client can reach the network from this system, so the one `clientWithAppId` makes reports
// every sign-in and request as failed with kUnavailableText. Tests put a scripted client in its
// place through the screen's factory.

#include "foundation/PlatformError.h"
#include "image/Image.h"

#include "LMObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

class FacebookSessionDelegate {
public:
    virtual void fbDidLogin() = 0;
    // The sign-in ended without a session: the user cancelled it, or it failed for `error`.
    virtual void fbDidNotLogin(bool cancelled, const PlatformError& error) = 0;
    virtual void fbDidLogout() {}

protected:
    ~FacebookSessionDelegate() = default;
};

class FacebookRequestDelegate {
public:
    // The reply, decoded from JSON; nothing about its shape is checked here.
    virtual void requestDidLoad(const nlohmann::json& result) = 0;
    virtual void requestDidFailWithError(const PlatformError& error) = 0;

protected:
    ~FacebookRequestDelegate() = default;
};

// A request's parameter: text, or a picture sent as an image file.
using FacebookParameter = std::variant<std::string, LMRef<Image>>;
using FacebookParameters = std::map<std::string, FacebookParameter>;

class FacebookClient : public LMObject {
public:
    using Factory = std::function<LMRef<FacebookClient>(const std::string& appId)>;

    // The client this system has: it reports that the service cannot be reached.
    static LMRef<FacebookClient> clientWithAppId(const std::string& appId);

    virtual void authorize(const std::vector<std::string>& permissions, FacebookSessionDelegate* delegate) = 0;
    virtual void logout(FacebookSessionDelegate* delegate) = 0;
    virtual void requestWithMethodName(const std::string& methodName, const FacebookParameters& parameters,
                                       const std::string& httpMethod, FacebookRequestDelegate* delegate) = 0;

    static constexpr const char* kErrorDomain = "Facebook";
    static constexpr const char* kUnavailableText = "Facebook cannot be reached from this system.";

protected:
    FacebookClient() = default;
};
