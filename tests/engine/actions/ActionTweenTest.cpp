/*
 * Tests LMActionTween, which drives a named float property of its target from a start value to an
 * end value over its duration. Some tests run the tween on the fixture's running node through the
 * action manager, and others call startWithTarget and update directly. They cover node keys,
 * opacity on an LMRGBAProtocol node, a key-value object that is not a node, the assertion for
 * unknown keys, reversing and copying.
 */
#include "ActionTestSupport.h"
#include "TestSupport.h"

#include "actions/LMActionTween.h"

namespace {

using ActionTweenTest = ActionTest;

// An object that is not a node but offers a float property by name.
class Mixer : public LMObject, public LMKeyValueCoding {
public:
    // Mixer's only key is "volume". setValueForKey ignores the key it is given, so hasKey is what
    // decides which names a tween may use.
    static LMRef<Mixer> make() { return LMRef<Mixer>::adopt(new Mixer); }
    bool hasKey(const std::string& key) const override { return key == "volume"; }
    void setValueForKey(const std::string&, float value) override { volume = value; }
    float volume = 0;

private:
    Mixer() = default;
};

TEST_F(ActionTweenTest, ATweenSetsThePropertyFromItsStartToItsEndAndItsReverseGoesBack)
{
    LMRef<LMActionTween> tween = LMActionTween::actionWithDuration(1, "rotation", 0, 100);
    node->runAction(tween.get());
    // The manager's first frame starts the tween at elapsed 0, so after one 0.25 frame the
    // rotation is still 0. Two more frames reach elapsed 0.5, which gives 50, and two after that
    // reach 1, which gives 100 and removes the action.
    frame(0.25f);
    EXPECT_EQ(node->rotation(), 0);
    frames(2, 0.25f);
    EXPECT_EQ(node->rotation(), 50);
    frames(2, 0.25f);
    EXPECT_EQ(node->rotation(), 100);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The reverse swaps start and end, so at time 0 it shows the old end of 100 and at time 1 it
    // shows 0.
    LMRef<LMFiniteTimeAction> back = tween->reverse();
    back->startWithTarget(node.get());
    back->update(0);
    EXPECT_EQ(node->rotation(), 100);
    back->update(1);
    EXPECT_EQ(node->rotation(), 0);
}

TEST_F(ActionTweenTest, NodeKeysOpacityAndKeyValueObjectsCanBeTweened)
{
    const std::vector<std::pair<const char*, float (*)(const LMNode&)>> nodeKeys = {
        {"scale", [](const LMNode& n) { return n.scaleY(); }},
        {"scaleX", [](const LMNode& n) { return n.scaleX(); }},
        {"scaleY", [](const LMNode& n) { return n.scaleY(); }},
        {"skewX", [](const LMNode& n) { return n.skewX(); }},
        {"skewY", [](const LMNode& n) { return n.skewY(); }},
        {"vertexZ", [](const LMNode& n) { return n.vertexZ(); }},
    };
    for (const auto& [key, read] : nodeKeys) {
        LMRef<LMNode> target = LMNode::node();
        LMRef<LMActionTween> tween = LMActionTween::actionWithDuration(1, key, 2, 4);
        tween->startWithTarget(target.get());
        // Halfway from 2 to 4 is 3 for every key in the list.
        tween->update(0.5f);
        EXPECT_EQ(read(*target), 3) << key;
    }

    LMRef<ColorNode> colored = ColorNode::make();
    LMRef<LMActionTween> fade = LMActionTween::actionWithDuration(1, "opacity", 0, 300);
    fade->startWithTarget(colored.get());
    // From 0 to 300, time 0.5 gives 150, and the end value of 300 reads back as 255.
    fade->update(0.5f);
    EXPECT_EQ(colored->opacity(), 150);
    fade->update(1);
    EXPECT_EQ(colored->opacity(), 255);

    LMRef<Mixer> mixer = Mixer::make();
    LMRef<LMActionTween> swell = LMActionTween::actionWithDuration(1, "volume", 0.5f, 1);
    swell->startWithTarget(mixer.get());
    // 0.5 + (1 − 0.5) × 0.5 = 0.75.
    swell->update(0.5f);
    EXPECT_EQ(mixer->volume, 0.75f);
}

TEST_F(ActionTweenTest, AKeyTheTargetDoesNotHaveFailsAtStart)
{
    // The key is checked at startWithTarget. A plain LMNode has no "width" or "opacity" key, and a
    // Mixer has no "rotation".
    EXPECT_LM_ASSERT(LMActionTween::actionWithDuration(1, "width", 0, 1)->startWithTarget(node.get()),
                     "ActionTween: the target has no float property \"width\"");
    EXPECT_LM_ASSERT(LMActionTween::actionWithDuration(1, "opacity", 0, 1)->startWithTarget(node.get()),
                     "ActionTween: the target has no float property \"opacity\"");
    EXPECT_LM_ASSERT(LMActionTween::actionWithDuration(1, "rotation", 0, 1)->startWithTarget(Mixer::make().get()),
                     "ActionTween: the target has no float property \"rotation\"");
}

TEST_F(ActionTweenTest, ACopyKeepsTheKeyAndValues)
{
    // skewX from 10 to 20 at half time is 15, so the copy kept the key, both values and the
    // duration of 2.
    LMRef<LMActionTween> copy = lmCopy(LMActionTween::actionWithDuration(2, "skewX", 10, 20).get());
    EXPECT_FLOAT_EQ(copy->duration(), 2);
    copy->startWithTarget(node.get());
    copy->update(0.5f);
    EXPECT_EQ(node->skewX(), 15);
}

} // namespace
