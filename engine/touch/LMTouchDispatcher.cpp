/*
 * Routes touch events in two passes. Targeted handlers are served per touch, where a claim made at
 * Began decides who sees the later phases. Standard handlers then get whatever set is left. A
 * depth counter marks a running dispatch; adds, removals and priority changes made meanwhile are
 * queued, then applied in a fixed order when the outermost dispatch returns. Both lists stay
 * sorted by ordered insertion and stable re-sorting. Delegates are matched by their engine-object
 * pointer.
 */
#include "touch/LMTouchDispatcher.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <algorithm>

namespace {

// One row per touch kind, indexed by the LMTouchType value, pairing the mask bit with the member
// functions to call.
struct KindCallbacks {
    int32_t bit;
    void (LMStandardTouchDelegate::*standard)(const TouchSet&, TouchEvent*);
    void (LMTargetedTouchDelegate::*targeted)(Touch*, TouchEvent*);
};

// Began has no targeted entry: its call-back answers whether the touch is claimed.
constexpr KindCallbacks kCallbacks[kLMTouchMax] = {
    {kLMTouchBeganBit, &LMStandardTouchDelegate::lmTouchesBegan, nullptr},
    {kLMTouchMovedBit, &LMStandardTouchDelegate::lmTouchesMoved, &LMTargetedTouchDelegate::lmTouchMoved},
    {kLMTouchEndedBit, &LMStandardTouchDelegate::lmTouchesEnded, &LMTargetedTouchDelegate::lmTouchEnded},
    {kLMTouchCancelledBit, &LMStandardTouchDelegate::lmTouchesCancelled, &LMTargetedTouchDelegate::lmTouchCancelled},
};

// Compares engine-object pointers, not interface pointers. The handler stores the cross-cast
// LMObject address, which may differ from the interface's address.
template <class Handler>
bool hasDelegate(const LMRef<Handler>& handler, const LMObject* delegate)
{
    return handler->delegate() == delegate;
}

// Removes only the first match. The duplicate assertion in forceAddHandler keeps at most one
// handler per delegate in each list.
template <class Handler>
void eraseFirstWithDelegate(std::vector<LMRef<Handler>>& handlers, const LMObject* delegate)
{
    auto found = std::find_if(handlers.begin(), handlers.end(),
                              [&](const LMRef<Handler>& handler) { return hasDelegate(handler, delegate); });
    if (found == handlers.end())
        return;
    // Released once the list is whole again: the delegate's end may call back into us.
    LMRef<Handler> removed = std::move(*found);
    handlers.erase(found);
}

template <class Handler>
void rearrangeHandlers(std::vector<LMRef<Handler>>& handlers)
{
    // Stable, so handlers of equal priority keep their current relative order.
    std::stable_sort(handlers.begin(), handlers.end(), [](const LMRef<Handler>& a, const LMRef<Handler>& b) {
        return a->priority() < b->priority();
    });
}

} // namespace

constinit LMSingleton<LMTouchDispatcher> LMTouchDispatcher::shared_;

LMTouchDispatcher* LMTouchDispatcher::sharedDispatcher()
{
    return shared_.instance([] { return LMRef<LMTouchDispatcher>::adopt(new LMTouchDispatcher); });
}

void LMTouchDispatcher::purgeSharedDispatcher()
{
    shared_.purge();
}

LMTouchDispatcher::LMTouchDispatcher()
{
    shared_.refuseSecond();
    targetedHandlers_.reserve(8);
    standardHandlers_.reserve(4);
    handlersToAdd_.reserve(8);
    handlersToRemove_.reserve(8);
}

// --- Registration -------------------------------------------------------------------------------

void LMTouchDispatcher::addStandardDelegate(LMStandardTouchDelegate* delegate, int32_t priority)
{
    // The temporary reference is released at the end of this statement. addHandler has already
    // retained the handler by then, whether it queued or inserted it.
    addHandler(LMStandardTouchHandler::handlerWithDelegate(delegate, priority).get());
}

void LMTouchDispatcher::addTargetedDelegate(LMTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches)
{
    addHandler(LMTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches).get());
}

void LMTouchDispatcher::addHandler(LMTouchHandler* handler)
{
    // The lists must not change while a dispatch iterates them, so the handler waits in the add
    // queue.
    if (locked_) {
        handlersToAdd_.emplace_back(handler);
        return;
    }
    // The static casts rely on isTargeted, which each handler subclass answers for itself.
    if (handler->isTargeted())
        forceAddHandler(static_cast<LMTargetedTouchHandler*>(handler), targetedHandlers_);
    else
        forceAddHandler(static_cast<LMStandardTouchHandler*>(handler), standardHandlers_);
}

template <class Handler>
void LMTouchDispatcher::forceAddHandler(Handler* handler, std::vector<LMRef<Handler>>& handlers)
{
    // The index counts only strictly lower priorities, so a new handler goes before its equals.
    // Example: priorities [-1, 0, 0, 5] plus a new 0 give index 1, then [-1, new, 0, 0, 5].
    size_t index = 0;
    for (const LMRef<Handler>& existing : handlers) {
        LMAssert(existing->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
        if (existing->priority() < handler->priority())
            ++index;
    }
    handlers.insert(handlers.begin() + static_cast<std::ptrdiff_t>(index), LMRef<Handler>(handler));
}

void LMTouchDispatcher::removeDelegate(LMObject* delegate)
{
    if (!delegate)
        return;
    // Outside a dispatch the removal happens at once.
    if (!locked_) {
        forceRemoveDelegate(delegate);
        return;
    }
    // The latest request wins: an add or a priority change asked earlier in this dispatch is
    // dropped, so that the delegate does not come back once the dispatch ends.
    std::erase_if(handlersToAdd_, [&](const LMRef<LMTouchHandler>& handler) { return hasDelegate(handler, delegate); });
    std::erase_if(prioritiesToSet_, [&](const auto& request) { return request.first.get() == delegate; });
    handlersToRemove_.emplace_back(delegate);
}

void LMTouchDispatcher::forceRemoveDelegate(const LMObject* delegate)
{
    eraseFirstWithDelegate(targetedHandlers_, delegate);
    eraseFirstWithDelegate(standardHandlers_, delegate);
}

void LMTouchDispatcher::removeAllDelegates()
{
    if (!locked_) {
        forceRemoveAllDelegates();
        return;
    }
    // Discards everything queued so far. Requests made later in the same dispatch are still queued
    // and are applied after the full clear.
    handlersToAdd_.clear();
    handlersToRemove_.clear();
    prioritiesToSet_.clear();
    toQuit_ = true;
}

void LMTouchDispatcher::forceRemoveAllDelegates()
{
    // Released once both lists are empty: a delegate's end may call back into us.
    auto standard = std::exchange(standardHandlers_, {});
    auto targeted = std::exchange(targetedHandlers_, {});
}

LMTouchHandler* LMTouchDispatcher::findHandler(const LMObject* delegate) const
{
    // Targeted handlers are searched first. For a delegate registered in both lists, only its
    // targeted handler is found and re-prioritised.
    for (const auto& handler : targetedHandlers_)
        if (hasDelegate(handler, delegate))
            return handler.get();
    for (const auto& handler : standardHandlers_)
        if (hasDelegate(handler, delegate))
            return handler.get();
    return nullptr;
}

bool LMTouchDispatcher::isQueuedForAdding(const LMObject* delegate) const
{
    return std::any_of(handlersToAdd_.begin(), handlersToAdd_.end(),
                       [&](const LMRef<LMTouchHandler>& handler) { return hasDelegate(handler, delegate); });
}

void LMTouchDispatcher::setPriority(int32_t priority, LMObject* delegate)
{
    LMAssert(delegate != nullptr, "Got nil touch delegate!");
    // A delegate that is only queued for adding is accepted during a dispatch, because queued
    // priorities are applied after queued adds.
    LMAssert(findHandler(delegate) || (locked_ && isQueuedForAdding(delegate)), "Delegate not found!");
    // Re-sorting a list while the dispatch walks it would serve handlers twice or not at all.
    if (locked_) {
        prioritiesToSet_.emplace_back(LMRef<LMObject>(delegate), priority);
        return;
    }
    forceSetPriority(priority, delegate);
}

void LMTouchDispatcher::forceSetPriority(int32_t priority, const LMObject* delegate)
{
    // Does nothing if the delegate's handler is gone, for example because it was removed earlier
    // in the same queue.
    LMTouchHandler* handler = findHandler(delegate);
    if (!handler)
        return;
    handler->setPriority(priority);
    // Both lists are re-sorted because the handler may sit in either. Example: [A 0, B 0, C 3]
    // with C set to 0 becomes [A, B, C], so C lands after its equals, unlike a fresh add.
    rearrangeHandlers(targetedHandlers_);
    rearrangeHandlers(standardHandlers_);
}

// --- Dispatch -----------------------------------------------------------------------------------

void LMTouchDispatcher::touchesBegan(const TouchSet& touches, TouchEvent* event)
{
    // While dispatching is off the event is dropped, not deferred.
    if (dispatchEvents_)
        this->touches(touches, event, kLMTouchBegan);
}

void LMTouchDispatcher::touchesMoved(const TouchSet& touches, TouchEvent* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, kLMTouchMoved);
}

void LMTouchDispatcher::touchesEnded(const TouchSet& touches, TouchEvent* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, kLMTouchEnded);
}

void LMTouchDispatcher::touchesCancelled(const TouchSet& touches, TouchEvent* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, kLMTouchCancelled);
}

void LMTouchDispatcher::touches(const TouchSet& touches, TouchEvent* event, uint32_t touchType)
{
    // touchType indexes kCallbacks, so it must be below kLMTouchMax.
    LMAssert(touchType < kLMTouchMax, "Invalid idx value");
    VisibleChanges::note();
    // A call-back that purges the dispatcher must not free it while it dispatches.
    LMRef<LMTouchDispatcher> keepAlive(this);
    // A call-back may start a nested dispatch. Only the outermost one brings the count back to 0
    // and applies the queued requests.
    ++locked_;
    // Swallowing changes what the standard handlers see only when both kinds are registered;
    // otherwise the view's own set is handed on.
    bool needsCopy = !targetedHandlers_.empty() && !standardHandlers_.empty();
    TouchSet copy;
    if (needsCopy)
        copy = touches;
    if (!targetedHandlers_.empty())
        dispatchTargeted(touches, event, touchType, needsCopy ? &copy : nullptr);
    const TouchSet& standardTouches = needsCopy ? copy : touches;
    // The standard pass is skipped entirely when every touch was swallowed.
    if (!standardHandlers_.empty() && !standardTouches.empty())
        dispatchStandard(standardTouches, event, touchType);
    if (--locked_ == 0)
        applyQueuedRequests();
}

void LMTouchDispatcher::dispatchTargeted(const TouchSet& touches, TouchEvent* event, uint32_t touchType,
                                         TouchSet* standardTouches)
{
    const KindCallbacks& kind = kCallbacks[touchType];
    // Touch by touch, then handler by handler in priority order. Each touch starts again from the
    // first handler.
    for (const LMRef<Touch>& touch : touches) {
        for (const LMRef<LMTargetedTouchHandler>& handler : targetedHandlers_) {
            bool claimed = false;
            if (touchType == kLMTouchBegan) {
                // Began asks every handler, whatever its mask, until a handler swallows the touch.
                // A handler that declines never sees that touch's later phases.
                claimed = handler->targetedDelegate()->lmTouchBegan(touch.get(), event);
                if (claimed)
                    handler->claimedTouches().addObject(touch.get());
            } else if (handler->claimedTouches().containsObject(touch.get())) {
                claimed = true;
                // A masked-out call-back is skipped, but the touch still counts as claimed for
                // swallowing and for release below.
                if (handler->enabledSelectors() & kind.bit)
                    (handler->targetedDelegate()->*kind.targeted)(touch.get(), event);
                // The claim ends with the touch, so the handler stops retaining it.
                if (touchType == kLMTouchEnded || touchType == kLMTouchCancelled)
                    handler->claimedTouches().removeObject(touch.get());
            }
            // A handler that claims without swallowing lets later handlers claim the same touch
            // too.
            if (claimed && handler->swallowsTouches()) {
                if (standardTouches)
                    standardTouches->removeObject(touch.get());
                // Ends only this touch's handler loop; the next touch is offered to every handler
                // again.
                break;
            }
        }
    }
}

void LMTouchDispatcher::dispatchStandard(const TouchSet& touches, TouchEvent* event, uint32_t touchType)
{
    const KindCallbacks& kind = kCallbacks[touchType];
    // Every standard handler receives the same whole set, filtered only by its mask.
    for (const LMRef<LMStandardTouchHandler>& handler : standardHandlers_)
        if (handler->enabledSelectors() & kind.bit)
            (handler->standardDelegate()->*kind.standard)(touches, event);
}

void LMTouchDispatcher::applyQueuedRequests()
{
    // Removals run before the full clear and the adds, so a delegate removed and then added again
    // in one dispatch ends up registered. Priorities come last, so they can find handlers added in
    // this same pass.
    for (const LMRef<LMObject>& delegate : handlersToRemove_)
        forceRemoveDelegate(delegate.get());
    handlersToRemove_.clear();
    if (toQuit_) {
        toQuit_ = false;
        forceRemoveAllDelegates();
    }
    for (const LMRef<LMTouchHandler>& handler : handlersToAdd_)
        addHandler(handler.get());
    handlersToAdd_.clear();
    for (const auto& [delegate, priority] : prioritiesToSet_)
        forceSetPriority(priority, delegate.get());
    prioritiesToSet_.clear();
}
