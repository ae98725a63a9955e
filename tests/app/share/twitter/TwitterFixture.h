#pragma once
// What the Twitter tests share: a loopback HTTPS server whose certificate the endpoints trust, a
// parent scene that records its calls and hands out a plain picture, the run loop turned until a
// transfer's end has come back, and the alerts on screen.

#include "CannedHTTPServer.h"
#include "TestIdentity.h"

#include "share/twitter/TwitterEndpoints.h"
#include "share/SocialShareParent.h"

#include "foundation/RunLoop.h"
#include "ui/PresentationRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class RecordingParent final : public SocialShareParent {
public:
    void dismissFb() override { ++dismissals; }
    LMRef<Image> targetSnapshot() override { return snapshot; }

    int dismissals = 0;
    LMRef<Image> snapshot;
};

struct ShownAlert {
    std::string title;
    std::string message;
    friend bool operator==(const ShownAlert&, const ShownAlert&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownAlert& alert)
{
    return out << '"' << alert.title << "\" / \"" << alert.message << '"';
}

class TwitterFixture : public ::testing::Test {
protected:
    void TearDown() override { PresentationRegistry::shared().clear(); }

    static const TestIdentity& identity()
    {
        static const TestIdentity made = makeSelfSignedIdentity("IP:127.0.0.1");
        return made;
    }

    // Endpoints on `server` ("https://127.0.0.1:port", no trailing slash), trusting its certificate.
    static TwitterEndpoints endpointsOf(const CannedHTTPServer& server)
    {
        std::string base = server.baseURL();
        base.pop_back();
        return {base, base, identity().certificatePEM};
    }

    static CannedHTTPServer httpsServer(std::vector<CannedHTTPServer::Response> responses)
    {
        return CannedHTTPServer(std::move(responses), identity());
    }

    static std::vector<ShownAlert> alerts()
    {
        std::vector<ShownAlert> shown;
        PresentationRegistry::shared().forEach([&](PendingPresentation& alert) {
            shown.push_back({alert.presentationTitle(), alert.presentationMessage()});
        });
        return shown;
    }
};
