#pragma once
// Recording targets and actions for the scheduling tests: each call is appended to a shared
// journal as "name.method", and any call can run a hook to re-enter the scheduler.

#include "actions/LMAction.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

class Probe : public LMUpdatable, public Mortal {
public:
    static LMRef<Probe> make(std::string name, CallLog& journal)
    {
        return LMRef<Probe>::adopt(new Probe(std::move(name), journal));
    }

    void update(lmTime dt) override { record("update", dt); }
    void fire(float dt) { record("fire", dt); }
    void other(float dt) { record("other", dt); }
    void third(float dt) { record("third", dt); }

    // Runs inside the named method's call, after it is journaled.
    std::map<std::string, std::function<void()>> hooks;
    // Every time step received, in call order.
    std::vector<float> steps;

private:
    Probe(std::string name, CallLog& journal) : name_(std::move(name)), journal_(journal) {}

    void record(const std::string& method, float dt)
    {
        journal_.push_back(name_ + "." + method);
        steps.push_back(dt);
        if (auto hook = hooks.find(method); hook != hooks.end())
            hook->second();
    }

    std::string name_;
    CallLog& journal_;
};

// Done after a set number of steps (0: never); journals "name.step" and "name.stop".
class ProbeAction : public LMAction, public Mortal {
public:
    static LMRef<ProbeAction> make(std::string name, CallLog& journal, int stepsUntilDone = 0)
    {
        return LMRef<ProbeAction>::adopt(new ProbeAction(std::move(name), journal, stepsUntilDone));
    }

    void startWithTarget(LMObject* target) override
    {
        LMAction::startWithTarget(target);
        journal_.push_back(name_ + ".start");
    }
    void step(lmTime dt) override
    {
        ++steps;
        lastStep = dt;
        journal_.push_back(name_ + ".step");
        if (onStep)
            onStep();
    }
    void stop() override
    {
        journal_.push_back(name_ + ".stop");
        LMAction::stop();
    }
    bool isDone() const override { return stepsUntilDone_ > 0 && steps >= stepsUntilDone_; }

    std::function<void()> onStep;
    int steps = 0;
    float lastStep = 0;

private:
    ProbeAction(std::string name, CallLog& journal, int stepsUntilDone)
        : name_(std::move(name)), journal_(journal), stepsUntilDone_(stepsUntilDone) {}

    std::string name_;
    CallLog& journal_;
    int stepsUntilDone_;
};

// Every test starts and ends without engine singletons.
class SchedulingTest : public ::testing::Test {
protected:
    void SetUp() override { LMScheduler::purgeSharedScheduler(); }
    void TearDown() override { LMScheduler::purgeSharedScheduler(); }

    static LMScheduler* scheduler() { return LMScheduler::sharedScheduler(); }
    static LMActionManager* manager() { return LMActionManager::sharedManager(); }

    CallLog journal;
};
