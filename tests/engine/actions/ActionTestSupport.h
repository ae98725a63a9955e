#pragma once
// Targets and recording actions shared by the action tests, and a fixture that runs actions
// on a running node through the real action manager.

#include "../Recording.h"

#include "actions/LMActionInterval.h"
#include "actions/LMAnimate.h"
#include "nodes/LMNode.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "support/LMProtocols.h"

#include "Log.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>


// The dynamic class of an object, for comparing the classes of copies and reverses.
inline const std::type_info& classOf(const LMObject* object)
{
    return typeid(*object);
}

// A node with a colour and an opacity.
class ColorNode : public LMNode, public LMRGBAProtocol {
public:
    static LMRef<ColorNode> make()
    {
        return lmInit(new ColorNode, [](ColorNode& node) { return node.init(); });
    }

    lmColor3B color() const override { return color_; }
    void setColor(lmColor3B color) override { color_ = color; }
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }

private:
    ColorNode() = default;
    lmColor3B color_{255, 255, 255};
    GLubyte opacity_ = 255;
};

// A frame of the test animations, known by its number.
class TestFrame : public LMObject {
public:
    static LMRef<TestFrame> make(int number) { return LMRef<TestFrame>::adopt(new TestFrame(number)); }
    const int number;

private:
    explicit TestFrame(int n) : number(n) {}
};

class TestAnimation : public LMFrameAnimation {
public:
    static LMRef<TestAnimation> make(std::vector<int> numbers, float delay)
    {
        auto animation = LMRef<TestAnimation>::adopt(new TestAnimation);
        for (int number : numbers)
            animation->frames.push_back(TestFrame::make(number));
        animation->delay_ = delay;
        return animation;
    }

    uint64_t frameCount() const override { return frames.size(); }
    LMObject* frameAt(uint64_t index) const override { return frames.at(index).get(); }
    float delay() const override { return delay_; }
    LMRef<LMFrameAnimation> reversed() const override
    {
        std::vector<int> numbers;
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
            numbers.push_back((*frame)->number);
        return make(numbers, delay_);
    }

    std::vector<LMRef<TestFrame>> frames;

private:
    TestAnimation() = default;
    float delay_ = 0;
};

// A sprite stand-in that shows numbered frames and counts how often it was given one.
class FrameNode : public LMNode, public LMFrameDisplayProtocol {
public:
    static LMRef<FrameNode> make(int shown)
    {
        auto node = lmInit(new FrameNode, [](FrameNode& n) { return n.init(); });
        node->shown = shown;
        return node;
    }

    LMRef<LMObject> displayedFrame() override { return TestFrame::make(shown); }
    bool isFrameDisplayed(LMObject* frame) override { return static_cast<TestFrame*>(frame)->number == shown; }
    void setDisplayFrame(LMObject* frame) override
    {
        shown = static_cast<TestFrame*>(frame)->number;
        ++frameChanges;
    }

    int shown = 0;
    int frameChanges = 0;

private:
    FrameNode() = default;
};

// Runs actions on running nodes through the shared action manager; every test starts and ends
// without engine singletons.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LMScheduler::purgeSharedScheduler();
        node = LMNode::node();
        node->onEnter();
    }
    void TearDown() override { LMScheduler::purgeSharedScheduler(); }

    // One frame of the action manager.
    static void frame(lmTime dt) { LMActionManager::sharedManager()->update(dt); }
    static void frames(int count, lmTime dt)
    {
        for (int i = 0; i < count; ++i)
            frame(dt);
    }
    LMRef<LMNode> node;
    CallLog journal;
};
