/*
 * Builds the records the dispatcher keeps for each delegate. Each factory allocates a handler and
 * runs its typed init through lmInit. The init stores the delegate twice: as a retained engine
 * object, used for identity, and as its call-back interface. It also records the priority, the
 * swallowing flag and the masked set of implemented call-backs.
 */
#include "touch/LMTouchHandler.h"

#include "Log.h"

namespace {

// Delegates are reached through their interface but retained and compared as engine objects.
template <class Delegate>
LMObject* delegateObject(Delegate* delegate)
{
    LMAssert(delegate != nullptr, "Touch delegate may not be nil");
    // A cross-cast from the call-back interface to LMObject. It gives null when the object does
    // not also derive from LMObject, which the next assertion rejects.
    auto* object = dynamic_cast<LMObject*>(delegate);
    LMAssert(object != nullptr, "Touch delegate must be an engine object");
    return object;
}

} // namespace

bool LMTouchHandler::initWithDelegate(LMObject* delegate, int32_t priority)
{
    LMAssert(delegate != nullptr, "Touch delegate may not be nil");
    setDelegateObject(delegate);
    priority_ = priority;
    // Cleared here; each subclass then sets the mask from its delegate's interface.
    enabledSelectors_ = 0;
    return true;
}

LMRef<LMStandardTouchHandler> LMStandardTouchHandler::handlerWithDelegate(LMStandardTouchDelegate* delegate,
                                                                          int32_t priority)
{
    // The lambda captures by reference, which is sound because lmInit calls it before this
    // function returns.
    return lmInit(new LMStandardTouchHandler,
                  [&](LMStandardTouchHandler& handler) { return handler.initWithDelegate(delegate, priority); });
}

bool LMStandardTouchHandler::initWithDelegate(LMStandardTouchDelegate* delegate, int32_t priority)
{
    // The delegate is checked and converted before the base init stores it.
    if (!LMTouchHandler::initWithDelegate(delegateObject(delegate), priority))
        return false;
    standardDelegate_ = delegate;
    // Bits outside the four kinds are dropped. Example: an answer of 0x13 leaves 0x3, began and
    // moved.
    setEnabledSelectors(delegate->standardTouchCallbacks() & kLMTouchAllBits);
    return true;
}

void LMStandardTouchHandler::setDelegate(LMStandardTouchDelegate* delegate)
{
    // The mask is not read again, so it stays that of the original delegate.
    setDelegateObject(delegateObject(delegate));
    standardDelegate_ = delegate;
}

LMRef<LMTargetedTouchHandler> LMTargetedTouchHandler::handlerWithDelegate(LMTargetedTouchDelegate* delegate,
                                                                          int32_t priority, bool swallowsTouches)
{
    return lmInit(new LMTargetedTouchHandler, [&](LMTargetedTouchHandler& handler) {
        return handler.initWithDelegate(delegate, priority, swallowsTouches);
    });
}

bool LMTargetedTouchHandler::initWithDelegate(LMTargetedTouchDelegate* delegate, int32_t priority,
                                              bool swallowsTouches)
{
    if (!LMTouchHandler::initWithDelegate(delegateObject(delegate), priority))
        return false;
    targetedDelegate_ = delegate;
    // The flag is read by dispatchTargeted on every claimed touch, so setSwallowsTouches takes
    // effect from the next touch served.
    swallowsTouches_ = swallowsTouches;
    setEnabledSelectors(delegate->targetedTouchCallbacks() & kLMTouchAllBits);
    return true;
}

void LMTargetedTouchHandler::setDelegate(LMTargetedTouchDelegate* delegate)
{
    setDelegateObject(delegateObject(delegate));
    targetedDelegate_ = delegate;
}
