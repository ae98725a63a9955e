/*
 * Tests for the shared touch dispatcher. Recorder delegates append one line per call-back to a
 * log, such as "menu:began 1" or "layer:touchesBegan 1 2", and each test compares the log with the
 * sequence it expects. Touches are told apart only by their tap counts. The fixture purges the
 * shared dispatcher after every test, so each test starts with no registered handlers. The cases
 * cover swallowing and claims, priority order, registration changes made from inside call-backs,
 * purges, masks and the assertion texts.
 */
#include "Lifetime.h"
#include "TestSupport.h"
#include "touch/LMTouchDispatcher.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A delegate of either kind (or both) that logs its calls and can run an action inside one.
class Recorder : public LMObject, public LMStandardTouchDelegate, public LMTargetedTouchDelegate, public Mortal {
public:
    // The constructor is private, so every Recorder is created here and handed out already held by
    // an LMRef.
    static LMRef<Recorder> make(Log* log, std::string name) { return LMRef<Recorder>::adopt(new Recorder(log, std::move(name))); }
    ~Recorder() override
    {
        // Because atEnd runs in the destructor, a test can act at the moment the last reference
        // goes, for example when the dispatcher drops it during a removal or a purge.
        if (atEnd)
            atEnd();
    }

    bool lmTouchBegan(Touch* touch, TouchEvent*) override
    {
        one("began", touch);
        // The began call is always logged, but it returns true only when claiming is on and the
        // tap count passes the filter. With onlyTap 1, touch 2 is logged and then refused.
        return claims && (onlyTap == 0 || touch->tapCount() == onlyTap);
    }
    void lmTouchMoved(Touch* touch, TouchEvent*) override { one("moved", touch); }
    void lmTouchEnded(Touch* touch, TouchEvent*) override { one("ended", touch); }
    void lmTouchCancelled(Touch* touch, TouchEvent*) override { one("cancelled", touch); }
    // These masks report which call-backs the delegate implements. Tests narrow them to show that
    // the dispatcher skips the missing calls.
    int32_t targetedTouchCallbacks() const override { return targetedMask; }

    void lmTouchesBegan(const TouchSet& touches, TouchEvent*) override { many("Began", touches); }
    void lmTouchesMoved(const TouchSet& touches, TouchEvent*) override { many("Moved", touches); }
    void lmTouchesEnded(const TouchSet& touches, TouchEvent*) override { many("Ended", touches); }
    void lmTouchesCancelled(const TouchSet& touches, TouchEvent*) override { many("Cancelled", touches); }
    int32_t standardTouchCallbacks() const override { return standardMask; }

    bool claims = true;
    uint32_t onlyTap = 0; // claim only the touch with this tap count (0: any)
    int32_t targetedMask = kLMTouchAllBits;
    int32_t standardMask = kLMTouchAllBits;
    // Only the address of the last set is kept, so a test can tell whether the dispatcher passed
    // on the caller's own set or a set of its own.
    const TouchSet* lastSet = nullptr;
    std::function<void()> during; // runs once, inside the next call
    std::function<void()> atEnd;  // runs when the recorder is freed

private:
    Recorder(Log* into, std::string called) : log(into), name(std::move(called)) {}
    void one(const char* what, Touch* touch)
    {
        // For example, name "menu", what "began" and tap count 1 give "menu:began 1".
        log->push_back(name + ":" + what + " " + std::to_string(touch->tapCount()));
        runDuring();
    }
    void many(const char* what, const TouchSet& touches)
    {
        // The tap counts follow the set's own iteration order, for example "layer:touchesMoved 1
        // 2".
        std::string line = name + ":touches" + what;
        for (const LMRef<Touch>& touch : touches)
            line += " " + std::to_string(touch->tapCount());
        log->push_back(line);
        lastSet = &touches;
        runDuring();
    }
    void runDuring()
    {
        // std::exchange clears `during` before calling it. A call-back reached from inside the
        // action therefore finds it empty, which keeps the action to exactly one run.
        if (auto action = std::exchange(during, nullptr))
            action();
    }
    Log* log;
    std::string name;
};

// Touches are told apart in the log by their tap counts.
LMRef<Touch> touchNumbered(uint32_t number)
{
    // Every touch is placed at the origin of a null view, so the tap count set next is the only
    // thing that tells touches apart in the log.
    LMRef<Touch> touch = Touch::touchInView(nullptr, {0, 0});
    touch->setTapCount(number);
    return touch;
}

class TouchDispatch : public ::testing::Test {
protected:
    // Purging here means the next test's sharedDispatcher() call gets a new, empty dispatcher.
    void TearDown() override { LMTouchDispatcher::purgeSharedDispatcher(); }
    LMTouchDispatcher* dispatcher() { return LMTouchDispatcher::sharedDispatcher(); }
    LMRef<Recorder> make(const std::string& name) { return Recorder::make(&log, name); }
    // Returns the handlers' priorities in list order as strings, so a test can compare the sorted
    // order in one expectation.
    std::vector<std::string> order(bool targeted)
    {
        std::vector<std::string> names;
        auto add = [&](const LMTouchHandler* h) { names.push_back(std::to_string(h->priority())); };
        if (targeted)
            for (const auto& h : dispatcher()->targetedHandlers()) add(h.get());
        else
            for (const auto& h : dispatcher()->standardHandlers()) add(h.get());
        return names;
    }

    Log log;
    LMRef<Touch> one = touchNumbered(1);
    LMRef<Touch> two = touchNumbered(2);
};

// menu (priority -128, swallowing) claims only touch 1. behind claims touch 2 without swallowing
// it, so the standard layer gets touch 2 alone.
TEST_F(TouchDispatch, SwallowedTouchesNeverReachLaterHandlers)
{
    LMRef<Recorder> menu = make("menu");
    LMRef<Recorder> layer = make("layer");
    LMRef<Recorder> behind = make("behind");
    dispatcher()->addTargetedDelegate(menu.get(), -128, true);
    dispatcher()->addTargetedDelegate(behind.get(), 0, false);
    dispatcher()->addStandardDelegate(layer.get(), 0);

    TouchSet both{one.get(), two.get()};
    menu->onlyTap = 1;
    dispatcher()->touchesBegan(both, nullptr);
    EXPECT_EQ(log, (Log{"menu:began 1", "menu:began 2", "behind:began 2", "layer:touchesBegan 2"}));
    // Because a touch was swallowed, the layer received a new, reduced set instead of the caller's
    // set.
    EXPECT_NE(layer->lastSet, &both);

    // When the swallowed touch is the only one, the standard handler is not called at all.
    log.clear();
    // Touch 1 is still claimed by menu and swallowed, which leaves an empty set for the layer.
    dispatcher()->touchesMoved(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, Log{"menu:moved 1"});
    log.clear();
    // Touch 2 is claimed by behind, which does not swallow, so the touch also goes on to the
    // layer.
    dispatcher()->touchesMoved(TouchSet{two.get()}, nullptr);
    EXPECT_EQ(log, (Log{"behind:moved 2", "layer:touchesMoved 2"}));
}

TEST_F(TouchDispatch, StandardHandlersAloneGetTheViewsOwnSet)
{
    LMRef<Recorder> layer = make("layer");
    dispatcher()->addStandardDelegate(layer.get(), 0);
    TouchSet touches{one.get(), two.get()};
    dispatcher()->touchesMoved(touches, nullptr);
    EXPECT_EQ(log, Log{"layer:touchesMoved 1 2"});
    // With no targeted handlers nothing is taken out, so the caller's own set object is passed
    // through.
    EXPECT_EQ(layer->lastSet, &touches);
}

TEST_F(TouchDispatch, OnlyClaimedTouchesFollowTheirHandler)
{
    LMRef<Recorder> picky = make("picky");
    // picky refuses every touch it begins with, so it never gets moved, ended or cancelled calls
    // for them.
    picky->claims = false;
    LMRef<Recorder> mute = make("mute");
    mute->targetedMask = kLMTouchBeganBit | kLMTouchEndedBit; // implements no moved call-back
    LMRef<Recorder> layer = make("layer");
    dispatcher()->addTargetedDelegate(picky.get(), 0, false);
    // picky (priority 0) is asked first and refuses. mute (priority 1) then claims and swallows,
    // so the layer at priority 2 never sees touch 1 while the claim lasts.
    dispatcher()->addTargetedDelegate(mute.get(), 1, true);
    dispatcher()->addStandardDelegate(layer.get(), 2);

    TouchSet touches{one.get()};
    dispatcher()->touchesBegan(touches, nullptr);
    log.clear();
    dispatcher()->touchesMoved(touches, nullptr);
    dispatcher()->touchesEnded(touches, nullptr);
    // The claim survives a moved touch the handler cannot receive; the swallow holds too.
    EXPECT_EQ(log, Log{"mute:ended 1"});
    // Index 1 is mute, because the list is sorted with picky's priority 0 first. Its claim is gone
    // once the touch ends.
    EXPECT_TRUE(dispatcher()->targetedHandlers()[1]->claimedTouches().empty());

    log.clear();
    dispatcher()->touchesCancelled(touches, nullptr); // no longer claimed: reaches the layer
    EXPECT_EQ(log, Log{"layer:touchesCancelled 1"});
}

TEST_F(TouchDispatch, AFinishedTouchsAddressIsNeverTakenForAClaim)
{
    LMRef<Recorder> button = make("button");
    dispatcher()->addTargetedDelegate(button.get(), 0, true);
    LMRef<Touch> first = touchNumbered(1);
    const Touch* address = first.get();
    dispatcher()->touchesBegan(TouchSet{first.get()}, nullptr);
    // This drops only the test's reference; the claiming handler still holds the touch.
    first = nullptr;
    // The handler still holds the touch it claimed, so a new touch cannot reuse its address.
    LMRef<Touch> second = touchNumbered(2);
    EXPECT_NE(second.get(), address);
    log.clear();
    dispatcher()->touchesEnded(TouchSet{second.get()}, nullptr);
    // The button claimed `first`, not `second`, and there are no standard handlers, so ending
    // `second` reaches nobody.
    EXPECT_EQ(log, Log{});
}

TEST_F(TouchDispatch, NewHandlersGoBeforeEqualPriorities)
{
    LMRef<Recorder> first = make("first");
    LMRef<Recorder> second = make("second");
    LMRef<Recorder> low = make("low");
    dispatcher()->addTargetedDelegate(first.get(), 0, false);
    dispatcher()->addTargetedDelegate(second.get(), 0, false);
    dispatcher()->addTargetedDelegate(low.get(), -1, false);
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    // Equal priorities are ordered newest first, so second runs before first, and low (-1) runs
    // before both.
    EXPECT_EQ(log, (Log{"low:began 1", "second:began 1", "first:began 1"}));

    // Outside a dispatch, a priority change re-sorts at once: first (-5), then low (-1), then
    // second (0).
    dispatcher()->setPriority(-5, first.get());
    EXPECT_EQ(order(true), (std::vector<std::string>{"-5", "-1", "0"}));
    EXPECT_EQ(dispatcher()->findHandler(first.get())->priority(), -5);
}

TEST_F(TouchDispatch, RemovingADelegateRemovesItFromBothLists)
{
    LMRef<Recorder> both = make("both");
    LMRef<Recorder> other = make("other");
    dispatcher()->addTargetedDelegate(both.get(), 0, false);
    dispatcher()->addStandardDelegate(both.get(), 0);
    dispatcher()->addStandardDelegate(other.get(), 0);
    EXPECT_TRUE(dispatcher()->findHandler(both.get())->isTargeted());
    dispatcher()->removeDelegate(both.get());
    // Removing nullptr leaves the lists as they were; the checks below still find other's handler.
    dispatcher()->removeDelegate(nullptr);
    EXPECT_TRUE(dispatcher()->targetedHandlers().empty());
    ASSERT_EQ(dispatcher()->standardHandlers().size(), 1u);
    EXPECT_EQ(dispatcher()->findHandler(both.get()), nullptr);
    EXPECT_TRUE(endsWhenReleased(both));

    dispatcher()->removeAllDelegates();
    EXPECT_TRUE(dispatcher()->standardHandlers().empty());
}

TEST_F(TouchDispatch, ChangesFromCallBacksWaitForTheEndOfTheDispatch)
{
    LMRef<Recorder> leaving = make("leaving");
    LMRef<Recorder> after = make("after");
    LMRef<Recorder> late = make("late");
    dispatcher()->addStandardDelegate(leaving.get(), 0);
    dispatcher()->addStandardDelegate(after.get(), 1);
    // The removal and the addition are asked for in the middle of the walk. The check inside shows
    // that the list still holds leaving and after.
    leaving->during = [&] {
        dispatcher()->removeDelegate(leaving.get());
        dispatcher()->addStandardDelegate(late.get(), -1);
        EXPECT_EQ(dispatcher()->standardHandlers().size(), 2u);
    };
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    // after is still called in this walk, and late is not, because late was added during it.
    EXPECT_EQ(log, (Log{"leaving:touchesBegan 1", "after:touchesBegan 1"}));
    // Once the dispatch ends, leaving is gone and late (-1) is sorted in before after (1).
    EXPECT_EQ(order(false), (std::vector<std::string>{"-1", "1"}));

    log.clear();
    dispatcher()->touchesEnded(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, (Log{"late:touchesEnded 1", "after:touchesEnded 1"}));
}

TEST_F(TouchDispatch, TheLastRequestForADelegateInADispatchWins)
{
    LMRef<Recorder> host = make("host");
    LMRef<Recorder> guest = make("guest");
    LMRef<Recorder> moved = make("moved");
    dispatcher()->addStandardDelegate(host.get(), 0);
    dispatcher()->addStandardDelegate(moved.get(), 5);
    // Within one dispatch, requests for the same delegate resolve to the last one, and
    // removeAllDelegates cancels the requests made before it. Only guest, added after that
    // removal, remains.
    host->during = [&] {
        dispatcher()->addStandardDelegate(guest.get(), 0);
        dispatcher()->removeDelegate(guest.get()); // added then removed: must not stay
        dispatcher()->setPriority(-3, moved.get()); // deferred: the running walk is not re-sorted
        dispatcher()->removeAllDelegates();
        dispatcher()->addStandardDelegate(guest.get(), 2); // asked after the removal of all
    };
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    // moved is still called in its original place in the walk, even though its priority change and
    // the removal of all delegates were requested before its turn.
    EXPECT_EQ(log, (Log{"host:touchesBegan 1", "moved:touchesBegan 1"}));
    ASSERT_EQ(dispatcher()->standardHandlers().size(), 1u);
    EXPECT_EQ(dispatcher()->standardHandlers()[0]->delegate(), guest.get());
}

TEST_F(TouchDispatch, APurgeFromACallBackWaitsForTheDispatchToEnd)
{
    LMRef<Recorder> first = make("first");
    LMRef<Recorder> second = make("second");
    dispatcher()->addStandardDelegate(first.get(), 0);
    dispatcher()->addStandardDelegate(second.get(), 1);
    // The purge is requested from inside first's call-back, yet second still gets its call in the
    // same walk.
    first->during = [] { LMTouchDispatcher::purgeSharedDispatcher(); };
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, (Log{"first:touchesBegan 1", "second:touchesBegan 1"}));
    EXPECT_TRUE(endsWhenReleased(first));
}

// The purge lets the dispatcher go after unlocking: a delegate freed with it may ask for the
// shared dispatcher (and gets a fresh, empty one) instead of waiting on the lock for ever.
TEST_F(TouchDispatch, ADelegateFreedByThePurgeMayAskForTheSharedDispatcher)
{
    LMTouchDispatcher* askedAtEnd = nullptr;
    const auto purgeFreeingADelegate = [&] {
        LMRef<Recorder> leaving = make("leaving");
        leaving->atEnd = [&askedAtEnd] { askedAtEnd = LMTouchDispatcher::sharedDispatcher(); };
        dispatcher()->addTargetedDelegate(leaving.get(), 0, true);
        leaving = nullptr;
        LMTouchDispatcher::purgeSharedDispatcher();
    };
    // The first run only has to return within the hang limit. The second run then checks what the
    // destructor received from sharedDispatcher().
    ASSERT_RETURNS_WITHIN(kHangLimit.count(), purgeFreeingADelegate());

    purgeFreeingADelegate();
    ASSERT_NE(askedAtEnd, nullptr);
    // The dispatcher made inside the destructor is the shared one from then on, and it starts
    // empty.
    EXPECT_EQ(askedAtEnd, dispatcher());
    EXPECT_TRUE(dispatcher()->targetedHandlers().empty());
}

// The dispatcher holds the last reference to a delegate whose end changes the registrations.
TEST_F(TouchDispatch, ADelegateFreedByItsRemovalMayChangeTheRegistrations)
{
    // Both removal calls run against the same setup in turn, one per loop pass.
    const std::function<void(LMTouchDispatcher*, LMObject*)> removals[] = {
        [](LMTouchDispatcher* d, LMObject* leaving) { d->removeDelegate(leaving); },
        [](LMTouchDispatcher* d, LMObject*) { d->removeAllDelegates(); },
    };
    for (const auto& remove : removals) {
        LMRef<Recorder> stays = make("stays");
        LMRef<Recorder> late = make("late");
        LMRef<Recorder> leaving = make("leaving");
        dispatcher()->addStandardDelegate(leaving.get(), 0);
        dispatcher()->addStandardDelegate(stays.get(), 1);
        dispatcher()->addTargetedDelegate(leaving.get(), 0, false);
        // leaving's last reference is dropped below, so this runs inside the removal. It removes
        // stays and adds late while the dispatcher is still working through its lists.
        leaving->atEnd = [&] {
            dispatcher()->removeDelegate(stays.get());
            dispatcher()->addTargetedDelegate(late.get(), 0, false);
        };
        LMObject* raw = leaving.get();
        leaving = nullptr;
        remove(dispatcher(), raw);
        // leaving's own handlers are removed and so is stays, leaving no standard handler; late is
        // the only targeted one.
        EXPECT_TRUE(dispatcher()->standardHandlers().empty());
        ASSERT_EQ(dispatcher()->targetedHandlers().size(), 1u);
        EXPECT_EQ(dispatcher()->targetedHandlers()[0]->delegate(), late.get());
        // Clearing everything here gives the next removal kind an empty dispatcher.
        dispatcher()->removeAllDelegates();
    }
}

TEST_F(TouchDispatch, PriorityChangesDuringADispatchApplyAfterIt)
{
    LMRef<Recorder> a = make("a");
    LMRef<Recorder> b = make("b");
    dispatcher()->addStandardDelegate(a.get(), 0);
    dispatcher()->addStandardDelegate(b.get(), 1);
    // b's new priority, -1, is asked for while a is being called. b is still called after a in
    // this walk, and the list is re-sorted only afterwards.
    a->during = [&] { dispatcher()->setPriority(-1, b.get()); };
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, (Log{"a:touchesBegan 1", "b:touchesBegan 1"}));
    EXPECT_EQ(order(false), (std::vector<std::string>{"-1", "0"}));
}

TEST_F(TouchDispatch, MasksAndSwitchesSilenceHandlers)
{
    LMRef<Recorder> layer = make("layer");
    layer->standardMask = kLMTouchBeganBit | kLMTouchMovedBit | kLMTouchEndedBit;
    dispatcher()->addStandardDelegate(layer.get(), 0);
    // When the handler is added it takes its enabled selectors from the delegate's mask. Here they
    // come to 7.
    EXPECT_EQ(dispatcher()->findHandler(layer.get())->enabledSelectors(), 7);
    // Cancelled is not in the mask, so this call logs nothing.
    dispatcher()->touchesCancelled(TouchSet{one.get()}, nullptr);
    dispatcher()->setDispatchEvents(false);
    // While dispatching is switched off, even a call the mask allows is dropped.
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, Log{});
    dispatcher()->setDispatchEvents(true);
    dispatcher()->touchesBegan(TouchSet{one.get()}, nullptr);
    EXPECT_EQ(log, Log{"layer:touchesBegan 1"});
}

TEST_F(TouchDispatch, MisuseFailsWithTheFixedTexts)
{
    CaptureLog quiet;
    LMRef<Recorder> layer = make("layer");
    dispatcher()->addStandardDelegate(layer.get(), 0);
    EXPECT_LM_ASSERT(dispatcher()->addStandardDelegate(layer.get(), 3), "Delegate already added to touch dispatcher.");
    EXPECT_LM_ASSERT(dispatcher()->addTargetedDelegate(nullptr, 0, true), "Touch delegate may not be nil");
    EXPECT_LM_ASSERT(dispatcher()->setPriority(1, nullptr), "Got nil touch delegate!");
    EXPECT_LM_ASSERT(dispatcher()->setPriority(1, make("stranger").get()), "Delegate not found!");
    // An index of 4 is rejected with the fixed text.
    EXPECT_LM_ASSERT(dispatcher()->touches(TouchSet{one.get()}, nullptr, 4), "Invalid idx value");
    // None of the failed calls changed the registrations; the duplicate add left a single handler.
    EXPECT_EQ(dispatcher()->standardHandlers().size(), 1u);
}

} // namespace
