// The node's bridges to the action manager and the scheduler: everything registered while the
// node is not running starts paused, and onEnter / onExit resume and pause it.

#include "nodes/LMNode.h"

#include "Log.h"
#include "actions/LMAction.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"

// Hands the action to the shared action manager for this node, flagged paused when the node is not
// running, so onEnter's resume starts it; the same pointer is returned.
LMAction* LMNode::runAction(LMAction* action)
{
    LMAssert(action != nullptr, "Argument must be non-nil");
    LMActionManager::sharedManager()->addAction(action, this, !isRunning_);
    return action;
}

void LMNode::stopAllActions()
{
    LMActionManager::sharedManager()->removeAllActionsFromTarget(this);
}

// Only the action is passed to the manager, not this node.
void LMNode::stopAction(LMAction* action)
{
    LMActionManager::sharedManager()->removeAction(action);
}

void LMNode::stopActionByTag(int64_t tag)
{
    // The invalid tag is rejected, since actions without a tag carry that value.
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    LMActionManager::sharedManager()->removeActionByTag(tag, this);
}

LMAction* LMNode::getActionByTag(int64_t tag)
{
    LMAssert(tag != kLMActionTagInvalid, "Invalid tag");
    return LMActionManager::sharedManager()->getActionByTag(tag, this);
}

uint64_t LMNode::numberOfRunningActions()
{
    return LMActionManager::sharedManager()->numberOfRunningActionsInTarget(this);
}

void LMNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

// Registration is paused when the node is not running, like runAction, until
// resumeSchedulerAndActions runs.
void LMNode::scheduleUpdateWithPriority(int64_t priority)
{
    LMScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !isRunning_);
}

void LMNode::unscheduleUpdate()
{
    LMScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

void LMNode::update(lmTime)
{
}

void LMNode::schedule(Selector selector)
{
    schedule(selector, 0);
}

void LMNode::schedule(Selector selector, lmTime interval)
{
    LMAssert(static_cast<bool>(selector), "Argument must be non-nil");
    // Negative intervals are rejected; 0 means the selector is called every frame.
    LMAssert(interval >= 0, "Arguemnt must be positive");
    LMScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !isRunning_);
}

void LMNode::unschedule(Selector selector)
{
    // A null selector is ignored here, where schedule asserts on it.
    if (!selector)
        return;
    LMScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void LMNode::unscheduleAllSelectors()
{
    LMScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
}

void LMNode::resumeSchedulerAndActions()
{
    // Resumes timers first, then actions; pauseSchedulerAndActions below pauses them in the same
    // order.
    LMScheduler::sharedScheduler()->resumeTarget(this);
    LMActionManager::sharedManager()->resumeTarget(this);
}

void LMNode::pauseSchedulerAndActions()
{
    LMScheduler::sharedScheduler()->pauseTarget(this);
    LMActionManager::sharedManager()->pauseTarget(this);
}
