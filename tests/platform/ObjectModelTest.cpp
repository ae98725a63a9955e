/*
 * Exercises the reference-counted object model, selectors, assertions and log prefixes. Tracked
 * counts its destructions through a counter the caller owns, so each test sees exactly when the
 * last reference goes. Its methods cover each call shape a selector is used with here: a float
 * step, no argument, an object, and an object with data. Selectors are checked for equality by
 * method name, for calls on subclasses and null targets, and for the exact message each misfit
 * call raises. Assertions must throw AssertionFailure with the formatted text and file name when a
 * catcher is set, and abort otherwise.
 */
#include "LMObject.h"
#include "LMSingleton.h"
#include "Selector.h"
#include "TestSupport.h"

#include <functional>

namespace {

// Counts its own destructions, so tests can see exactly when the last release happens.
class Tracked : public LMObject {
public:
    static LMRef<Tracked> tracked(int* deaths, bool succeed = true)
    {
        // lmInit runs the init callback on the new object; when it answers false the object is
        // released and null is returned, as FailedInitialiserAnswersNullAndFrees checks.
        return lmInit(new Tracked(deaths), [&](Tracked& t) { return t.init(succeed); });
    }
    virtual bool init(bool succeed) { initialised = succeed; return succeed; }

    void tick(float dt) { ticks.push_back(dt); }
    void poke() { ++pokes; }
    void take(LMObject* object) { taken = object; }
    void takeWithData(Tracked* object, void* data) { taken = object; takenData = data; }

    bool initialised = false;
    std::vector<float> ticks;
    int pokes = 0;
    LMObject* taken = nullptr;
    void* takenData = nullptr;

protected:
    // The constructor and destructor are not public, so instances come only from the factories and
    // end through release.
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }

private:
    // Not owned; the counter must outlive the object.
    int* deaths_;
};

TEST(ObjectModel, CountsAndFreesOnLastRelease)
{
    int deaths = 0;
    LMRef<Tracked> ref = Tracked::tracked(&deaths);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->initialised);
    EXPECT_EQ(ref->retainCount(), 1u);
    {
        // Each copy retains: a Tracked copy and an upcast to the base each add one, so the count
        // reads 3 and drops back to 1 when they leave the scope.
        LMRef<Tracked> second = ref;
        LMRef<LMObject> base = second;
        EXPECT_EQ(ref->retainCount(), 3u);
    }
    EXPECT_EQ(ref->retainCount(), 1u);
    // A balanced retain and release leaves the count at 1 and frees nothing.
    ref->retain();
    ref->release();
    EXPECT_EQ(deaths, 0);
    ref = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, FailedInitialiserAnswersNullAndFrees)
{
    int deaths = 0;
    EXPECT_FALSE(Tracked::tracked(&deaths, false));
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, MoveAndLeakKeepOneReference)
{
    int deaths = 0;
    LMRef<Tracked> a = Tracked::tracked(&deaths);
    // Moving hands over the reference without a retain, leaving the source empty and the count at
    // 1.
    LMRef<Tracked> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b->retainCount(), 1u);
    // leak gives up the reference without releasing it, and adopt takes it back without retaining,
    // so the count stays 1 and the object is freed once, when again goes out of scope.
    Tracked* raw = b.leak();
    EXPECT_EQ(deaths, 0);
    LMRef<Tracked> again = LMRef<Tracked>::adopt(raw);
    EXPECT_EQ(again->retainCount(), 1u);
}

TEST(ObjectModel, DescriptionNamesClassAndAddress)
{
    int deaths = 0;
    LMRef<Tracked> ref = Tracked::tracked(&deaths);
    // The description holds the class name, an equals sign, then the address in hex.
    EXPECT_NE(ref->description().find("Tracked = 0x"), std::string::npos) << ref->description();
}

TEST(Selector, ComparesByMethodNameAndCallsEachShape)
{
    int deaths = 0;
    LMRef<Tracked> target = Tracked::tracked(&deaths);
    LMRef<Tracked> other = Tracked::tracked(&deaths);
    Selector tick = LM_SELECTOR(Tracked, tick);
    Selector poke = LM_SELECTOR(Tracked, poke);
    EXPECT_EQ(tick, LM_SELECTOR(Tracked, tick));
    EXPECT_FALSE(tick == poke);
    EXPECT_STREQ(tick.name(), "tick");
    // A default-constructed selector is empty and tests false.
    EXPECT_FALSE(Selector());

    // A selector is called with the target first, then the method's arguments.
    tick(target.get(), 0.25f);
    poke(target.get());
    LM_SELECTOR(Tracked, take)(target.get(), other.get());
    EXPECT_EQ(target->ticks, std::vector<float>{0.25f});
    EXPECT_EQ(target->pokes, 1);
    EXPECT_EQ(target->taken, other.get());

    int data = 7;
    LM_SELECTOR(Tracked, takeWithData)(target.get(), other.get(), &data);
    EXPECT_EQ(target->takenData, &data);
}

class Stranger : public LMObject {
public:
    // A class unrelated to Tracked, used for the wrong-class cases.
    static LMRef<Stranger> make() { return LMRef<Stranger>::adopt(new Stranger); }
};

// Stored untyped, as the scheduler and the call-back actions hold them, selectors check each
// call at run time; a misfit never reaches the method.
TEST(Selector, RefusesCallsThatDoNotFitItsClassOrMethod)
{
    CaptureLog quiet;
    int deaths = 0;
    LMRef<Tracked> target = Tracked::tracked(&deaths);
    LMRef<Stranger> stranger = Stranger::make();
    const Selector tick = LM_SELECTOR(Tracked, tick);
    const Selector take = LM_SELECTOR(Tracked, takeWithData);
    int data = 7;
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    // Each misfit call must raise an assertion with exactly this text, naming the method, the
    // argument shapes it takes and was given, and class names with their (anonymous namespace)
    // qualifier.
    const Case cases[] = {
        {"an empty selector", [&] { Selector()(target.get()); }, "Selector: an empty selector cannot be called"},
        {"an object for a time step", [&] { tick(target.get(), stranger.get()); },
         "Selector tick takes (float) and cannot be called with (object)"},
        {"a time step for an object", [&] { take(target.get(), 0.5f); },
         "Selector takeWithData takes (object, data) and cannot be called with (float)"},
        {"no object", [&] { take(target.get()); }, "Selector takeWithData takes (object, data) and cannot be called with ()"},
        {"a target of another class", [&] { tick(stranger.get(), 0.5f); },
         "Selector tick of (anonymous namespace)::Tracked cannot be called on a (anonymous namespace)::Stranger"},
        {"an object of another class", [&] { take(target.get(), stranger.get(), &data); },
         "Selector takeWithData takes a (anonymous namespace)::Tracked and cannot be given a "
         "(anonymous namespace)::Stranger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LM_ASSERT(c.call(), c.text);
    }
    // No misfit call reached a method, so nothing was recorded.
    EXPECT_TRUE(target->ticks.empty());
    EXPECT_EQ(target->taken, nullptr);
}

class TrackedChild : public Tracked {
public:
    // adopt takes the new object's first reference without running an initialiser, so initialised
    // stays false.
    static LMRef<TrackedChild> make(int* deaths) { return LMRef<TrackedChild>::adopt(new TrackedChild(deaths)); }

private:
    using Tracked::Tracked;
};

TEST(Selector, CallsSubclassesDropsUnusedArgumentsAndIgnoresANullTarget)
{
    int deaths = 0;
    LMRef<TrackedChild> child = TrackedChild::make(&deaths);
    LMRef<Tracked> other = Tracked::tracked(&deaths);
    const Selector tick = LM_SELECTOR(Tracked, tick);
    const Selector poke = LM_SELECTOR(Tracked, poke);
    const Selector take = LM_SELECTOR(Tracked, take);
    int data = 7;

    tick(child.get(), 0.25f);
    // Extra arguments are dropped when the method takes fewer, so poke accepts both the float call
    // and the object-with-data call, and pokes reaches 2.
    poke(child.get(), 0.5f);
    poke(child.get(), other.get(), &data);
    // take uses the object and ignores the data.
    take(child.get(), other.get(), &data);
    EXPECT_EQ(child->ticks, std::vector<float>{0.25f});
    EXPECT_EQ(child->pokes, 2);
    EXPECT_EQ(child->taken, other.get());

    // A null target makes the call do nothing instead of asserting, even when the selector is
    // empty.
    tick(nullptr, 0.25f);
    Selector()(nullptr);
}

TEST(Assertion, ReportsExactTextAndFileName)
{
    CaptureLog log;
    // With the catcher in place, a failed assertion throws AssertionFailure instead of aborting,
    // and still writes one log line.
    CatchAssertions catcher;
    try {
        LMAssert(1 + 1 == 3, "index out of range in objectAtIndex(%d), index %i", 2, 5);
        FAIL() << "assertion did not fire";
    } catch (const AssertionFailure& failure) {
        EXPECT_STREQ(failure.what(), "index out of range in objectAtIndex(2), index 5");
        // fileName is the bare file name, without any directories.
        EXPECT_EQ(failure.fileName, "ObjectModelTest.cpp");
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("ObjectModelTest.cpp")) << log.lines()[0];
    EXPECT_TRUE(log.contains("index out of range in objectAtIndex(2), index 5"));
}

TEST(AssertionDeathTest, AbortsWithoutHook)
{
    // With no catcher the assertion aborts; the full stop in the expected text is escaped because
    // a death test matches a regular expression.
    EXPECT_DEATH(LMAssert(false, "%s", kSecondSingletonText),
                 "Attempted to allocate a second instance of a singleton\\.");
}

TEST(Log, EngineLinesCarryPrefix)
{
    CaptureLog log;
    LUMARALOG("frame %d", 1);
    lmLog("plain");
    // LUMARALOG adds the engine prefix, while lmLog writes the text as given.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Lumara: frame 1", "plain"}));
}

} // namespace
