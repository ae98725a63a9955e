/*
 * Instant actions that fire a callback the moment they start. Each startWithTarget runs the base
 * start, then the virtual execute, which subclasses override to vary the arguments. The selector
 * variants hold the call-back object through an LMRef and skip the call when it is null. The block
 * variants skip it when the function is empty. Copies are rebuilt through the factories from the
 * stored fields.
 */
#include "actions/LMCallFuncActions.h"

#include "nodes/LMNode.h"
#include "nodes/lmClassName.h"

#include "Log.h"

#include <cinttypes>

LMRef<LMCallFunc> LMCallFunc::actionWithTarget(LMObject* target, Selector selector)
{
    return lmInit(new LMCallFunc, [&](LMCallFunc& c) { return c.initWithTarget(target, selector); });
}

bool LMCallFunc::initWithTarget(LMObject* target, Selector selector)
{
    if (!LMActionInstant::init())
        return false;
    // Stored through LMRef, so the call-back object is retained for as long as the action holds
    // it.
    setTargetCallback(target);
    selector_ = selector;
    return true;
}

LMRef<LMAction> LMCallFunc::copy() const
{
    return actionWithTarget(targetCallback_.get(), selector_);
}

void LMCallFunc::startWithTarget(LMObject* target)
{
    // LMCallFuncN and LMCallFuncND pass target_ from execute, so the base start runs before it.
    LMActionInstant::startWithTarget(target);
    execute();
}

void LMCallFunc::execute()
{
    if (targetCallback_)
        selector_(targetCallback_.get());
}

std::string LMCallFunc::description() const
{
    // A missing call-back target is printed as (null). The address is hex, padded to at least
    // eight digits.
    std::string callbackClass = targetCallback_ ? lmClassName(*targetCallback_) : "(null)";
    return lmFormat("<%s = %08" PRIXPTR " | Tag = %" PRId64 " | target = %s | selector = %s>",
                    lmClassName(*this).c_str(), reinterpret_cast<uintptr_t>(this), tag_, callbackClass.c_str(),
                    selector_.name());
}

LMRef<LMCallFuncN> LMCallFuncN::actionWithTarget(LMObject* target, Selector selector)
{
    return lmInit(new LMCallFuncN, [&](LMCallFuncN& c) { return c.initWithTarget(target, selector); });
}

LMRef<LMAction> LMCallFuncN::copy() const
{
    return actionWithTarget(targetCallback_.get(), selector_);
}

// Reached through LMCallFunc::startWithTarget, which calls execute virtually. It passes the node
// the action runs on as the second argument.
void LMCallFuncN::execute()
{
    if (targetCallback_)
        selector_(targetCallback_.get(), target_);
}

LMRef<LMCallFuncND> LMCallFuncND::actionWithTarget(LMObject* target, Selector selector, void* data)
{
    return lmInit(new LMCallFuncND, [&](LMCallFuncND& c) { return c.initWithTarget(target, selector, data); });
}

bool LMCallFuncND::initWithTarget(LMObject* target, Selector selector, void* data)
{
    if (!LMCallFunc::initWithTarget(target, selector))
        return false;
    data_ = data;
    // execute calls this copy, not selector_, so setCallbackMethod changes what runs while
    // description still names selector_. copy also rebuilds from selector_.
    callbackMethod_ = selector;
    return true;
}

LMRef<LMAction> LMCallFuncND::copy() const
{
    return actionWithTarget(targetCallback_.get(), selector_, data_);
}

void LMCallFuncND::execute()
{
    if (targetCallback_)
        callbackMethod_(targetCallback_.get(), target_, data_);
}

LMRef<LMCallFuncO> LMCallFuncO::actionWithTarget(LMObject* target, Selector selector, LMObject* object)
{
    return lmInit(new LMCallFuncO, [&](LMCallFuncO& c) { return c.initWithTarget(target, selector, object); });
}

bool LMCallFuncO::initWithTarget(LMObject* target, Selector selector, LMObject* object)
{
    if (!LMCallFunc::initWithTarget(target, selector))
        return false;
    setObject(object);
    return true;
}

LMRef<LMAction> LMCallFuncO::copy() const
{
    return actionWithTarget(targetCallback_.get(), selector_, object_.get());
}

void LMCallFuncO::execute()
{
    if (targetCallback_)
        selector_(targetCallback_.get(), object_.get());
}

LMRef<LMCallBlock> LMCallBlock::actionWithBlock(std::function<void()> block)
{
    return lmInit(new LMCallBlock, [&](LMCallBlock& c) { return c.initWithBlock(std::move(block)); });
}

bool LMCallBlock::initWithBlock(std::function<void()> block)
{
    if (!LMActionInstant::init())
        return false;
    block_ = std::move(block);
    return true;
}

LMRef<LMAction> LMCallBlock::copy() const
{
    // The stored callable is copied into the new action. Captures held by reference still refer to
    // the same objects.
    return actionWithBlock(block_);
}

void LMCallBlock::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    execute();
}

void LMCallBlock::execute()
{
    if (block_)
        block_();
}

LMRef<LMCallBlockN> LMCallBlockN::actionWithBlock(std::function<void(LMNode*)> block)
{
    return lmInit(new LMCallBlockN, [&](LMCallBlockN& c) { return c.initWithBlock(std::move(block)); });
}

bool LMCallBlockN::initWithBlock(std::function<void(LMNode*)> block)
{
    if (!LMActionInstant::init())
        return false;
    block_ = std::move(block);
    return true;
}

LMRef<LMAction> LMCallBlockN::copy() const
{
    return actionWithBlock(block_);
}

void LMCallBlockN::startWithTarget(LMObject* target)
{
    LMActionInstant::startWithTarget(target);
    execute();
}

void LMCallBlockN::execute()
{
    // dynamic_cast gives null when the action runs on an object that is not an LMNode, so the
    // block must accept a null node.
    if (block_)
        block_(dynamic_cast<LMNode*>(target_));
}
