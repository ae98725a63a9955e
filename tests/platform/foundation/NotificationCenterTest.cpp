/*
 * Tests NotificationCenter, where observers registered with addObserver by name and sender receive
 * the Notification that post builds from a name, a sender and a userInfo dictionary. The
 * ObserverToken that addObserver returns decides how long its observer stays registered: resetting
 * it, replacing it or destroying it ends the registration. The tests pin down delivery order, what
 * a post does when observers are added or removed during it, tokens that outlive their center,
 * posting from several threads, and the shared default center.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only the addresses of these two are used, as distinct sender identities; their values are never
// read.
int senderA = 0;
int senderB = 0;

TEST(NotificationCenterTest, ObserversMatchByNameAndSender)
{
    // Across the table, an empty observedName matches every name and a null observedSender matches
    // any sender. A non-null observedSender does not match a post with a null sender.
    struct Case {
        const char* observedName;
        const void* observedSender;
        const char* postedName;
        const void* postedSender;
        bool called;
    };
    const Case cases[] = {
        {"Ping", nullptr, "Ping", nullptr, true},
        {"Ping", nullptr, "Ping", &senderA, true},      // no sender given: any sender
        {"Ping", &senderA, "Ping", &senderA, true},
        {"Ping", &senderA, "Ping", &senderB, false},
        {"Ping", &senderA, "Ping", nullptr, false},
        {"Ping", nullptr, "Pong", nullptr, false},
        {"", nullptr, "Pong", &senderB, true},          // no name given: every name
        {"", &senderA, "Pong", &senderB, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh center, so no observer from an earlier case can add to calls.
        NotificationCenter center;
        int calls = 0;
        // The token is held in a named variable so the observer stays registered through the post
        // below.
        auto token = center.addObserver(c.observedName, c.observedSender, [&](const Notification&) { ++calls; });
        center.post(c.postedName, c.postedSender);
        EXPECT_EQ(calls, c.called ? 1 : 0) << c.observedName << " / " << c.postedName;
    }
}

TEST(NotificationCenterTest, ObserverReceivesNameSenderAndUserInfo)
{
    NotificationCenter center;
    Notification received;
    auto token = center.addObserver("Done", nullptr, [&](const Notification& n) { received = n; });
    center.post("Done", &senderA, {{"count", PropertyValue(3)}, {"title", PropertyValue("x")}});
    EXPECT_EQ(received.name, "Done");
    EXPECT_EQ(received.sender, &senderA);
    EXPECT_EQ(received.userInfo.at("count"), PropertyValue(3));
    EXPECT_EQ(received.userInfo.at("title"), PropertyValue("x"));
}

TEST(NotificationCenterTest, ObserversAreCalledInTheOrderAdded)
{
    NotificationCenter center;
    std::vector<int> order;
    auto first = center.addObserver("N", nullptr, [&](const Notification&) { order.push_back(1); });
    auto second = center.addObserver("N", nullptr, [&](const Notification&) { order.push_back(2); });
    center.post("N");
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledLaterInIt)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    // Declared before the first observer so its lambda can capture it by reference and reset it
    // partway through the post.
    ObserverToken second;
    auto first = center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("first");
        second.reset();
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("second"); });
    center.post("N");
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(second.isActive());
}

TEST(NotificationCenterTest, ObserverMayRemoveItselfDuringItsCall)
{
    NotificationCenter center;
    int calls = 0;
    ObserverToken self;
    // Assigned after declaration so the lambda captures the same variable that ends up holding its
    // own token.
    self = center.addObserver("N", nullptr, [&](const Notification&) {
        ++calls;
        self.reset();
    });
    center.post("N");
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, ObserverAddedDuringAPostIsFirstCalledByTheNextPost)
{
    NotificationCenter center;
    int lateCalls = 0;
    ObserverToken late;
    auto adder = center.addObserver("N", nullptr, [&](const Notification&) {
        // This guard lets the first post add exactly one late observer. The second post then calls
        // it once, giving lateCalls 1.
        if (!late.isActive())
            late = center.addObserver("N", nullptr, [&](const Notification&) { ++lateCalls; });
    });
    center.post("N");
    EXPECT_EQ(lateCalls, 0);
    center.post("N");
    EXPECT_EQ(lateCalls, 1);
}

TEST(NotificationCenterTest, TokenRemovesItsObserverWhenDestroyedAndMovesOwnership)
{
    NotificationCenter center;
    int calls = 0;
    ObserverToken kept;
    {
        auto scoped = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
        center.post("N");
        // Moving the token hands over the registration, so destroying scoped at the brace leaves
        // the observer in place.
        kept = std::move(scoped);
    }
    center.post("N");  // moved, not destroyed: still observing
    EXPECT_EQ(calls, 2);
    // Replacing kept with an empty token ends the moved registration.
    kept = ObserverToken();
    center.post("N");
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenterTest, TokenMayOutliveItsCentre)
{
    ObserverToken token;
    {
        NotificationCenter center;
        // The center is destroyed while the token lives on. The token then reports inactive, and
        // reset must still run without its center.
        token = center.addObserver("N", nullptr, [](const Notification&) {});
    }
    EXPECT_FALSE(token.isActive());
    token.reset();
}

TEST(NotificationCenterTest, PostsFromOtherThreadsWhileObserversComeAndGo)
{
    NotificationCenter center;
    // Atomic because three poster threads increment it at the same time.
    std::atomic<int> calls = 0;
    auto steady = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                center.post("N");
        });
    }
    for (int i = 0; i < 300; ++i)
        auto passing = center.addObserver("N", nullptr, [&](const Notification&) {});
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(calls, 900);
}

TEST(NotificationCenterTest, DefaultCenterIsSharedUntilPurged)
{
    NotificationCenter* first = NotificationCenter::defaultCenter().get();
    EXPECT_EQ(first, NotificationCenter::defaultCenter().get());
    auto token = first->addObserver("N", nullptr, [](const Notification&) {});
    // Purging ends observers registered on the default center, so the token is no longer active.
    NotificationCenter::purgeDefaultCenter();
    EXPECT_FALSE(token.isActive());
}

} // namespace
