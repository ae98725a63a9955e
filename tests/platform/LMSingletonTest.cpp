#include "LMSingleton.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

class Shared;
constinit LMSingleton<Shared> gHolder;

// Counts how many instances were made and freed; may run code when freed.
class Shared : public LMObject {
public:
    static std::atomic<int> made;
    static std::atomic<int> freed;

    static LMRef<Shared> make(bool initSucceeds = true)
    {
        return lmInit(new Shared, [&](Shared&) { return initSucceeds; });
    }
    // Slow to make, so that threads asking at once overlap while it is being made.
    static LMRef<Shared> makeSlowly()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return make();
    }
    static Shared* shared() { return gHolder.instance(&makeSlowly); }
    static LMRef<Shared> retained() { return gHolder.retained(&makeSlowly); }

    std::function<void()> atEnd;

private:
    Shared()
    {
        gHolder.refuseSecond();
        ++made;
    }
    ~Shared() override
    {
        ++freed;
        if (atEnd)
            atEnd();
    }
};

std::atomic<int> Shared::made = 0;
std::atomic<int> Shared::freed = 0;

class LMSingletonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shared::made = 0;
        Shared::freed = 0;
    }
    void TearDown() override { gHolder.purge(); }
};

TEST_F(LMSingletonTest, ThreadsAskingFirstAtOnceShareOneInstance)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go = false;
    std::vector<Shared*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load(std::memory_order_acquire)) {
            }
            // Half ask for a plain pointer, half for a retained one.
            seen[i] = i % 2 ? Shared::shared() : Shared::retained().get();
        });
    }
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Shared::made, 1);
    for (Shared* instance : seen)
        EXPECT_EQ(instance, gHolder.peek());
    gHolder.purge();
    EXPECT_EQ(Shared::freed, 1);
}

TEST_F(LMSingletonTest, AFailedInitialiserKeepsNothingAndTheNextAskTriesAgain)
{
    EXPECT_EQ(gHolder.instance([] { return Shared::make(false); }), nullptr);
    EXPECT_EQ(gHolder.peek(), nullptr);
    EXPECT_EQ(Shared::freed, 1);
    EXPECT_NE(Shared::shared(), nullptr);
    EXPECT_EQ(Shared::made, 2);
}

TEST_F(LMSingletonTest, ASecondInstanceIsRefusedWhileOneIsShared)
{
    Shared* shared = Shared::shared();
    EXPECT_LM_ASSERT(Shared::make(), kSecondSingletonText);
    EXPECT_EQ(Shared::shared(), shared);
}

TEST_F(LMSingletonTest, ARetainedInstanceOutlivesThePurge)
{
    LMRef<Shared> held = Shared::retained();
    gHolder.purge();
    EXPECT_EQ(gHolder.peek(), nullptr);
    EXPECT_EQ(Shared::freed, 0);
    held = nullptr;
    EXPECT_EQ(Shared::freed, 1);
}

// Released after unlocking: an instance whose end asks for the shared instance gets a fresh one
// instead of waiting on the lock for ever.
TEST_F(LMSingletonTest, AnInstanceFreedByThePurgeMayAskForTheSharedInstance)
{
    Shared* askedAtEnd = nullptr;
    const auto purgeAskingAgain = [&] {
        Shared::shared()->atEnd = [&askedAtEnd] { askedAtEnd = Shared::shared(); };
        gHolder.purge();
    };
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), purgeAskingAgain());

    purgeAskingAgain();
    EXPECT_EQ(Shared::made, 2);
    EXPECT_EQ(Shared::freed, 1);
    EXPECT_NE(askedAtEnd, nullptr);
    EXPECT_EQ(askedAtEnd, gHolder.peek());
}

} // namespace
