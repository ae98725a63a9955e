#include "share/facebook/FacebookClient.h"

namespace {

// Stands where a real client would: there is no route to the service here, and saying so is
// better than a sign-in that never ends.
class UnavailableFacebookClient final : public FacebookClient {
public:
    void authorize(const std::vector<std::string>&, FacebookSessionDelegate* delegate) override
    {
        if (delegate)
            delegate->fbDidNotLogin(false, unavailable());
    }
    void logout(FacebookSessionDelegate* delegate) override
    {
        if (delegate)
            delegate->fbDidLogout();
    }
    void requestWithMethodName(const std::string&, const FacebookParameters&, const std::string&,
                               FacebookRequestDelegate* delegate) override
    {
        if (delegate)
            delegate->requestDidFailWithError(unavailable());
    }

private:
    static PlatformError unavailable() { return {kErrorDomain, 0, kUnavailableText}; }
};

} // namespace

LMRef<FacebookClient> FacebookClient::clientWithAppId(const std::string&)
{
    return LMRef<FacebookClient>::adopt(new UnavailableFacebookClient);
}
