#pragma once
// Instant actions that call back: a selector on a call-back object (which the action keeps
// alive until it is released), or a function. The call-back object is a different object from
// the node the action runs on; LMCallFuncN and LMCallFuncND pass that node along. The typed
// factories check the selector against the call-back target and the arguments when compiling.

#include "actions/LMActionInstant.h"

#include "Selector.h"

#include <functional>

class LMNode;

// Calls selector() on the call-back target; a null target makes it do nothing.
class LMCallFunc : public LMActionInstant {
public:
    static LMRef<LMCallFunc> actionWithTarget(LMObject* target, Selector selector);
    template <class T, class C, auto Method>
    static LMRef<LMCallFunc> actionWithTarget(T* target, SelectorOf<C, Method> selector)
    {
        return actionWithTarget(target, lmCheckedSelector<SelectorShape::None, T>(selector));
    }
    virtual bool initWithTarget(LMObject* target, Selector selector);

    LMObject* targetCallback() const { return targetCallback_.get(); }
    void setTargetCallback(LMObject* target) { targetCallback_ = LMRef<LMObject>(target); }

    // Same class, call-back target and selector.
    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    virtual void execute();

    std::string description() const override;

protected:
    LMCallFunc() = default;

    LMRef<LMObject> targetCallback_;
    Selector selector_;
};

// Calls selector(node) on the call-back target.
class LMCallFuncN : public LMCallFunc {
public:
    static LMRef<LMCallFuncN> actionWithTarget(LMObject* target, Selector selector);
    template <class T, class C, auto Method>
    static LMRef<LMCallFuncN> actionWithTarget(T* target, SelectorOf<C, Method> selector)
    {
        return actionWithTarget(target, lmCheckedSelector<SelectorShape::Object, T>(selector));
    }

    LMRef<LMAction> copy() const override;
    void execute() override;

protected:
    LMCallFuncN() = default;
};

// Calls selector(node, data) on the call-back target; the data is neither owned nor retained.
class LMCallFuncND : public LMCallFuncN {
public:
    static LMRef<LMCallFuncND> actionWithTarget(LMObject* target, Selector selector, void* data);
    template <class T, class C, auto Method>
    static LMRef<LMCallFuncND> actionWithTarget(T* target, SelectorOf<C, Method> selector, void* data)
    {
        return actionWithTarget(target, lmCheckedSelector<SelectorShape::ObjectWithData, T>(selector), data);
    }
    virtual bool initWithTarget(LMObject* target, Selector selector, void* data);

    // The callable part of the selector, kept from creation.
    Selector callbackMethod() const { return callbackMethod_; }
    void setCallbackMethod(Selector method) { callbackMethod_ = method; }

    LMRef<LMAction> copy() const override;
    void execute() override;

protected:
    LMCallFuncND() = default;
    using LMCallFunc::initWithTarget;

private:
    void* data_ = nullptr;
    Selector callbackMethod_;
};

// Calls selector(object) on the call-back target with an object the action retains.
class LMCallFuncO : public LMCallFunc {
public:
    static LMRef<LMCallFuncO> actionWithTarget(LMObject* target, Selector selector, LMObject* object);
    template <class T, class C, auto Method, class O>
    static LMRef<LMCallFuncO> actionWithTarget(T* target, SelectorOf<C, Method> selector, O* object)
    {
        return actionWithTarget(target, lmCheckedSelector<SelectorShape::Object, T, O>(selector), object);
    }
    virtual bool initWithTarget(LMObject* target, Selector selector, LMObject* object);

    LMObject* object() const { return object_.get(); }
    void setObject(LMObject* object) { object_ = LMRef<LMObject>(object); }

    LMRef<LMAction> copy() const override;
    void execute() override;

protected:
    LMCallFuncO() = default;
    using LMCallFunc::initWithTarget;

private:
    LMRef<LMObject> object_;
};

// Runs a function with no arguments.
class LMCallBlock : public LMActionInstant {
public:
    static LMRef<LMCallBlock> actionWithBlock(std::function<void()> block);
    virtual bool initWithBlock(std::function<void()> block);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    virtual void execute();

protected:
    LMCallBlock() = default;

private:
    std::function<void()> block_;
};

// Runs a function with the node the action runs on (null when the target is not a node).
class LMCallBlockN : public LMActionInstant {
public:
    static LMRef<LMCallBlockN> actionWithBlock(std::function<void(LMNode*)> block);
    virtual bool initWithBlock(std::function<void(LMNode*)> block);

    LMRef<LMAction> copy() const override;
    void startWithTarget(LMObject* target) override;
    virtual void execute();

protected:
    LMCallBlockN() = default;

private:
    std::function<void(LMNode*)> block_;
};
