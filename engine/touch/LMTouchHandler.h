#pragma once
// The dispatcher's record of one registered delegate: the delegate (retained), its priority and
// the mask of call-backs it implements.

#include "LMObject.h"
#include "touch/LMTouchDelegate.h"

#include <cstdint>

class LMTouchHandler : public LMObject {
public:
    LMObject* delegate() const { return delegate_.get(); }
    int32_t priority() const { return priority_; }
    void setPriority(int32_t priority) { priority_ = priority; }
    int32_t enabledSelectors() const { return enabledSelectors_; }
    void setEnabledSelectors(int32_t mask) { enabledSelectors_ = mask; }
    virtual bool isTargeted() const = 0;

protected:
    LMTouchHandler() = default;
    // Asserts a delegate; the mask starts empty.
    bool initWithDelegate(LMObject* delegate, int32_t priority);
    void setDelegateObject(LMObject* delegate) { delegate_ = LMRef<LMObject>(delegate); }

private:
    LMRef<LMObject> delegate_;
    int32_t priority_ = 0;
    int32_t enabledSelectors_ = 0;
};

class LMStandardTouchHandler : public LMTouchHandler {
public:
    static LMRef<LMStandardTouchHandler> handlerWithDelegate(LMStandardTouchDelegate* delegate, int32_t priority);
    virtual bool initWithDelegate(LMStandardTouchDelegate* delegate, int32_t priority);

    LMStandardTouchDelegate* standardDelegate() const { return standardDelegate_; }
    // Keeps the mask of the delegate the handler was made for.
    void setDelegate(LMStandardTouchDelegate* delegate);
    bool isTargeted() const override { return false; }

protected:
    LMStandardTouchHandler() = default;

private:
    LMStandardTouchDelegate* standardDelegate_ = nullptr; // the retained delegate, as its interface
};

class LMTargetedTouchHandler : public LMTouchHandler {
public:
    static LMRef<LMTargetedTouchHandler> handlerWithDelegate(LMTargetedTouchDelegate* delegate, int32_t priority,
                                                             bool swallowsTouches);
    virtual bool initWithDelegate(LMTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches);

    LMTargetedTouchDelegate* targetedDelegate() const { return targetedDelegate_; }
    // Keeps the mask of the delegate the handler was made for.
    void setDelegate(LMTargetedTouchDelegate* delegate);
    bool isTargeted() const override { return true; }
    // A swallowed touch is seen by no handler after this one.
    bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    // The touches this handler claimed and has not seen end; held strongly, so a new touch that
    // happens to reuse a finished one's address is never taken for it.
    TouchSet& claimedTouches() { return claimedTouches_; }

protected:
    LMTargetedTouchHandler() = default;

private:
    LMTargetedTouchDelegate* targetedDelegate_ = nullptr; // the retained delegate, as its interface
    bool swallowsTouches_ = false;
    TouchSet claimedTouches_;
};
