#pragma once
// A node and a timed action that write what happens to them into a shared log, for the tests
// that check call order: lines read "<name>:<event>" for nodes and "<name> <event>" for actions.

#include "Lifetime.h"

#include "actions/LMActionInterval.h"
#include "nodes/LMNode.h"

#include "Log.h"

#include <functional>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

class RecordingNode : public LMNode, public Mortal {
public:
    static LMRef<RecordingNode> named(CallLog* log, std::string name)
    {
        return lmInit(new RecordingNode(log, std::move(name)), [](RecordingNode& node) { return node.init(); });
    }

    void onEnter() override
    {
        LMNode::onEnter();
        record("onEnter");
    }
    void onEnterTransitionDidFinish() override
    {
        LMNode::onEnterTransitionDidFinish();
        record("onEnterTransitionDidFinish");
    }
    void onExit() override
    {
        record("onExit");
        LMNode::onExit();
    }
    void cleanup() override
    {
        record(parent() ? "cleanup (with parent)" : "cleanup");
        LMNode::cleanup();
    }
    void visit() override
    {
        if (recordsVisits)
            record("visit");
        LMNode::visit();
    }
    void draw() override { record("draw"); }
    void update(lmTime dt) override { record("update " + std::to_string(dt)); }
    // A timer's target; runs `onTimer` after recording.
    void tick(float dt)
    {
        record("tick " + std::to_string(dt));
        if (onTimer)
            onTimer();
    }

    using LMNode::isInverseDirty;
    using LMNode::isTransformDirty;
    using LMNode::isTransformGLDirty;

    CallLog* log;
    std::string name;
    // Visits are recorded only where the frame's order is the question.
    bool recordsVisits = false;
    std::function<void()> onTimer;

protected:
    RecordingNode(CallLog* into, std::string called) : log(into), name(std::move(called)) {}
    ~RecordingNode() override { record(parent() ? "dealloc (with parent)" : "dealloc"); }

    void record(const std::string& event) const { log->push_back(name + ":" + event); }
};

// A timed action that logs "<name> start", "<name> update <t>" and "<name> stop", and runs
// `onUpdate` after each update.
class RecordingAction : public LMActionInterval {
public:
    static LMRef<RecordingAction> make(std::string name, lmTime duration, CallLog& log)
    {
        return lmInit(new RecordingAction(std::move(name), log),
                      [&](RecordingAction& action) { return action.initWithDuration(duration); });
    }

    void startWithTarget(LMObject* target) override
    {
        LMActionInterval::startWithTarget(target);
        record("start");
    }
    void stop() override
    {
        record("stop");
        LMActionInterval::stop();
    }
    void update(lmTime time) override
    {
        updates.push_back(time);
        record(lmFormat("update %g", time));
        if (onUpdate)
            onUpdate();
    }
    LMRef<LMAction> copy() const override { return make(name_, duration_, log_); }
    LMRef<LMFiniteTimeAction> reverse() const override { return make(name_ + "'", duration_, log_); }

    const std::string& name() const { return name_; }
    std::vector<lmTime> updates;
    std::function<void()> onUpdate;

private:
    RecordingAction(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    void record(const std::string& event) { log_.push_back(name_ + " " + event); }

    std::string name_;
    CallLog& log_;
};
