/*
 * Tests three layers. The float interpolator's curves are checked against hand-worked values. The
 * property modifier writes an interpolated value into a target through its setter, getter and stop
 * members. The fader advances a modifier on the shared scheduler. Modifier and fader tests use
 * Dial, whose plain field and stop counter show each write and each stop. Fader tests tick the
 * scheduler by hand and purge it after each test.
 */
#include "echora/ECFader.h"
#include "echora/ECPropertyModifier.h"
#include "Lifetime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One interpolation case: curve type, start and end values, the t to evaluate and the expected
// value.
struct CurveCase {
    int32_t type;
    float start, end, t, expected;
};

TEST(FloatInterpolatorTest, CurvesAtFixedPoints)
{
    // Hand-worked values: S-curve (3 - 2t)t², exponential rising 2^(10(t-1)) - 0.001,
    // exponential falling 1 - 2^(-10t).
    const CurveCase cases[] = {
        {ECInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {ECInterpolationLinear, 2, -2, 0.75f, -1.0f},
        {ECInterpolationLinear, 0, 1, -0.5f, -0.5f},  // not clamped below 0
        {ECInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {ECInterpolationSCurve, 0, 1, 0.5f, 0.5f},
        {ECInterpolationSCurve, 1, 0, 0.25f, 0.84375f},
        {ECInterpolationExponential, 0, 1, 0.25f, 0.0045243f},  // 2^-7.5 - 0.001
        {ECInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {ECInterpolationExponential, 1, 0, 0.5f, 0.03125f},
        {ECInterpolationExponential, 1, 1, 0.5f, 1.0f},  // flat takes the falling branch
        {ECInterpolationSCurve, 0, 1, 1.0f, 1.0f},
        {ECInterpolationExponential, 0, 1, 7.0f, 1.0f},  // t >= 1 is the end value
        {ECInterpolationLinear, 0, 1, NAN, 1.0f},         // so is any t that is not below 1
        {7, 0.3f, 0.9f, 0.5f, 0.0f},                      // unknown type
    };
    // Each case builds a fresh interpolator; for an exponential fade from 1 to 0 at t 0.5 the
    // falling branch gives progress 1 - 2^-5 = 0.96875, so the value is 1 - 0.96875 = 0.03125.
    for (const CurveCase& c : cases) {
        LMRef<ECFloatInterpolator> curve = ECFloatInterpolator::create(c.type, c.start, c.end);
        EXPECT_NEAR(curve->interpolate(c.t), c.expected, 1e-6f) << "type " << c.type << " t " << c.t;
    }
}

// A target whose property is a plain field, counting its stops.
class Dial : public LMObject, public Mortal {
public:
    static LMRef<Dial> create() { return LMRef<Dial>::adopt(new Dial); }
    void setValue(float v) { value = v; }
    float getValue() const { return value; }
    void halt() { ++stops; }
    // Starts at -1 so a test can tell a dial never written from one set to 0.
    float value = -1.0f;
    // Counts calls to halt, the member DialModifier is given for stopping its target.
    int stops = 0;
};
using DialModifier = ECTargetPropertyModifier<Dial, &Dial::setValue, &Dial::getValue, &Dial::halt>;

// Linear from 0 to 0.8 at t 0.5 writes 0.4, and t 1 writes 0.8 without stopping; only after
// setStopTargetWhenComplete(true) does each step at t >= 1 call halt.
TEST(PropertyModifierTest, EndStepSetsTheEndValueAndStopsOnlyWhenAsked)
{
    LMRef<Dial> dial = Dial::create();
    LMRef<DialModifier> modifier = DialModifier::create(dial.get(), ECInterpolationLinear, 0.0f, 0.8f);
    modifier->modify(0.5f);
    EXPECT_FLOAT_EQ(dial->value, 0.4f);
    modifier->modify(1.0f);
    EXPECT_FLOAT_EQ(dial->value, 0.8f);
    EXPECT_EQ(dial->stops, 0);

    modifier->setStopTargetWhenComplete(true);
    modifier->modify(1.0f);
    modifier->modify(3.0f);
    EXPECT_EQ(dial->stops, 2) << "every step at t >= 1 stops again";
    EXPECT_FLOAT_EQ(modifier->currentValue(), 0.8f);
}

// A new end of 0.2 keeps the start at 0.6, so linear at 0.5 gives 0.6 + (0.2 - 0.6) * 0.5 = 0.4;
// an unknown type then writes 0, yet t 1 still gives the end value.
TEST(PropertyModifierTest, SettersReachTheInterpolator)
{
    LMRef<Dial> dial = Dial::create();
    LMRef<DialModifier> modifier = DialModifier::create(dial.get(), ECInterpolationLinear, 0.6f, 1.0f);
    modifier->setEndValue(0.2f);
    EXPECT_FLOAT_EQ(modifier->endValue(), 0.2f);
    EXPECT_FLOAT_EQ(modifier->startValue(), 0.6f);
    modifier->modify(0.5f);
    EXPECT_FLOAT_EQ(dial->value, 0.4f);
    modifier->setInterpolationType(42);
    modifier->modify(0.5f);
    EXPECT_EQ(dial->value, 0.0f) << "an unknown curve drives the property to 0 below t = 1";
    modifier->modify(1.0f);
    EXPECT_FLOAT_EQ(dial->value, 0.2f);
}

// The base modifier holds a reference to its target but neither writes the value nor stops it;
// dropping the modifier is what lets the dial end.
TEST(PropertyModifierTest, TheBaseModifierKeepsItsTargetAndTouchesNothing)
{
    LMRef<Dial> dial = Dial::create();
    LMRef<ECPropertyModifier> modifier = ECPropertyModifier::create(dial.get(), ECInterpolationLinear, 0, 1);
    EXPECT_TRUE(heldElsewhere(dial));
    modifier->setStopTargetWhenComplete(true);
    modifier->modify(1.0f);
    EXPECT_EQ(dial->value, -1.0f);
    EXPECT_EQ(dial->stops, 0);
    modifier = nullptr;
    EXPECT_TRUE(endsWhenReleased(dial));
}

class FaderTest : public ::testing::Test {
protected:
    // Purged so faders left on the shared scheduler cannot tick into the next test.
    void TearDown() override { LMScheduler::purgeSharedScheduler(); }
    // Advances the shared scheduler by dt, the only clock the faders see in these tests.
    void step(lmTime dt) { LMScheduler::sharedScheduler()->tick(dt); }
};

TEST_F(FaderTest, FadesFollowTheirCurveFrameByFrame)
{
    struct Row {
        int32_t type;
        float expected[4];  // after 0.5, 1.0, 1.5, 2.0 s of a 2 s fade from 1 to 0
    };
    // Four 0.5 s steps of a 2 s fade put t at 0.25, 0.5, 0.75 and 1; the exponential row at t 0.25
    // is 2^-2.5 ≈ 0.1767767.
    const Row rows[] = {
        {ECInterpolationLinear, {0.75f, 0.5f, 0.25f, 0.0f}},
        {ECInterpolationSCurve, {0.84375f, 0.5f, 0.15625f, 0.0f}},
        {ECInterpolationExponential, {0.1767767f, 0.03125f, 0.0055243f, 0.0f}},  // 2^(-10t)
    };
    for (const Row& row : rows) {
        LMRef<Dial> dial = Dial::create();
        LMRef<DialModifier> modifier = DialModifier::create(dial.get(), row.type, 1.0f, 0.0f);
        modifier->setStopTargetWhenComplete(true);
        // The fade applies the start value at once, then moves on each tick, and with
        // stop-when-complete set it halts the dial once on finishing.
        LMRef<ECFader> fader = ECFader::fade(modifier.get(), 2.0f);
        EXPECT_FLOAT_EQ(dial->value, 1.0f) << "the start value is applied at once";
        for (float expected : row.expected) {
            step(0.5f);
            EXPECT_NEAR(dial->value, expected, 1e-6f) << "type " << row.type << " at " << fader->elapsed();
        }
        EXPECT_FALSE(fader->isRunning());
        EXPECT_EQ(dial->stops, 1);
        step(0.5f);
        EXPECT_EQ(dial->stops, 1) << "a finished fade is off the scheduler";
    }
}

// After 0.25 s of a 1 s linear fade the dial reads 0.25; once only the modifier holds it, the next
// tick ends the fader with no further write and no halt.
TEST_F(FaderTest, AnAbandonedTargetIsLeftAlone)
{
    LMRef<Dial> dial = Dial::create();
    LMRef<DialModifier> modifier = DialModifier::create(dial.get(), ECInterpolationLinear, 0.0f, 1.0f);
    modifier->setStopTargetWhenComplete(true);
    LMRef<ECFader> fader = ECFader::fade(modifier.get(), 1.0f);
    step(0.25f);
    EXPECT_FLOAT_EQ(dial->value, 0.25f);
    Dial* watched = dial.get();
    dial = nullptr;  // only the modifier holds it now
    step(0.25f);
    EXPECT_FALSE(fader->isRunning());
    EXPECT_FLOAT_EQ(watched->value, 0.25f);
    step(1.0f);
    EXPECT_EQ(watched->stops, 0);
}

}  // namespace
