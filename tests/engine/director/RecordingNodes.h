#pragma once
// Scenes, a frame-rate label and a display that write what happens to them into a shared log,
// to check call order.
// A scene that leaves while the director no longer calls it the running scene says so.

#include "../Recording.h"

#include "director/LMDirector.h"
#include "director/LMFrameRateLabel.h"
#include "scenes/LMScene.h"

#include "window/DisplayBackend.h"

#include <algorithm>
#include <string>
#include <vector>

class RecordingScene : public LMScene {
public:
    static LMRef<RecordingScene> make(const std::string& name, CallLog& log, bool transition = false)
    {
        LMRef<RecordingScene> scene = lmInit(new RecordingScene, [](RecordingScene& s) { return s.init(); });
        scene->name_ = name;
        scene->log_ = &log;
        scene->transition_ = transition;
        return scene;
    }

    bool isTransition() const override { return transition_; }
    void onEnter() override { record("onEnter"); LMScene::onEnter(); }
    void onEnterTransitionDidFinish() override { record("onEnterTransitionDidFinish"); LMScene::onEnterTransitionDidFinish(); }
    void onExit() override { recordLeaving("onExit"); LMScene::onExit(); }
    void cleanup() override { recordLeaving("cleanup"); LMScene::cleanup(); }
    void visit() override { record("visit"); LMScene::visit(); }

private:
    void record(const std::string& what) { log_->push_back(name_ + " " + what); }
    void recordLeaving(const std::string& what)
    {
        record(LMDirector::sharedDirector()->runningScene() == this ? what : what + " (not running)");
    }

    std::string name_;
    CallLog* log_ = nullptr;
    bool transition_ = false;
};

class RecordingLabel : public LMFrameRateLabel {
public:
    explicit RecordingLabel(CallLog& log) : log_(&log) {}
    void setString(const char* text) override { strings.emplace_back(text); }
    void draw() override { log_->push_back("fps label"); }

    std::vector<std::string> strings;

private:
    CallLog* log_;
};

class RecordingDisplay : public DisplayBackend {
public:
    explicit RecordingDisplay(CallLog& log) : log_(&log) {}
    Size canvasSize() const override { return {48, 32}; }
    void presentFrame(const FrameImage&) override { log_->push_back("present"); }

private:
    CallLog* log_;
};

// A recording node that also records its visits, for the frame-order tests.
inline LMRef<RecordingNode> visitedNode(CallLog& log, const std::string& name)
{
    LMRef<RecordingNode> node = RecordingNode::named(&log, name);
    node->recordsVisits = true;
    return node;
}

// An action "A" that is still running after 100 frames of 1/60 s, so each frame logs one
// update; `onUpdate` runs in each.
inline LMRef<RecordingAction> steppingAction(CallLog& log, std::function<void()> onUpdate = {})
{
    LMRef<RecordingAction> action = RecordingAction::make("A", 100.0 / 60, log);
    action->onUpdate = std::move(onUpdate);
    return action;
}

// How many lines of the log start with `prefix` (an event whatever its time step).
inline long countStartingWith(const CallLog& log, const std::string& prefix)
{
    return std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}
