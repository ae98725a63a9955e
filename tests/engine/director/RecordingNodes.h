#pragma once
// Scenes and nodes that write what happens to them into a shared log, to check call order.
// A scene that leaves while the director no longer calls it the running scene says so.

#include "actions/LMAction.h"
#include "director/LMDirector.h"
#include "director/LMFrameRateLabel.h"
#include "scenes/LMScene.h"

#include "window/DisplayBackend.h"

#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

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

// Logs its per-frame update, its timer and its visit; optionally runs a call-back in them.
class RecordingNode : public LMNode {
public:
    static LMRef<RecordingNode> make(const std::string& name, CallLog& log)
    {
        LMRef<RecordingNode> node = lmInit(new RecordingNode, [](RecordingNode& n) { return n.init(); });
        node->name_ = name;
        node->log_ = &log;
        return node;
    }

    void update(lmTime) override { log_->push_back(name_ + " update"); }
    void tick(float) { log_->push_back(name_ + " timer"); if (onTimer) onTimer(); }
    void visit() override { log_->push_back(name_ + " visit"); LMNode::visit(); }

    std::function<void()> onTimer;

private:
    std::string name_;
    CallLog* log_ = nullptr;
};

// An action that logs each step and may run a call-back in it.
class RecordingAction : public LMAction {
public:
    static LMRef<RecordingAction> make(CallLog& log, std::function<void()> onStep = {})
    {
        LMRef<RecordingAction> action = lmInit(new RecordingAction, [](RecordingAction& a) { return a.init(); });
        action->log_ = &log;
        action->onStep_ = std::move(onStep);
        return action;
    }

    bool isDone() const override { return false; }
    void step(lmTime) override
    {
        log_->push_back("action step");
        if (onStep_)
            onStep_();
    }

private:
    CallLog* log_ = nullptr;
    std::function<void()> onStep_;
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
