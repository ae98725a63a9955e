#pragma once
// Turns the GL view's touch events into calls on the engine's touch handlers.
//
// Targeted handlers are served first, one touch at a time: a handler claims a touch when it
// begins, then sees only the touches it claimed, and may swallow them so that the handlers after
// it never see them. Standard handlers then receive the remaining touches as a set. Each list is
// kept by ascending priority; a new handler goes before those of equal priority. Changes asked
// for during a dispatch (from a call-back) wait until the dispatch ends, the last request for a
// delegate winning.

#include "LMObject.h"
#include "LMSingleton.h"
#include "touch/LMTouchDelegate.h"
#include "touch/LMTouchHandler.h"
#include "touch/Touch.h"

#include <cstdint>
#include <utility>
#include <vector>

enum LMTouchType : uint32_t {
    kLMTouchBegan = 0,
    kLMTouchMoved = 1,
    kLMTouchEnded = 2,
    kLMTouchCancelled = 3,
    kLMTouchMax = 4,
};

class LMTouchDispatcher : public LMObject, public EAGLTouchDelegate {
public:
    // Created on first use.
    static LMTouchDispatcher* sharedDispatcher();
    // The shared dispatcher if one exists; never creates it.
    static LMTouchDispatcher* peekSharedDispatcher() { return shared_.peek(); }
    static void purgeSharedDispatcher();

    void addStandardDelegate(LMStandardTouchDelegate* delegate, int32_t priority);
    void addTargetedDelegate(LMTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches);
    // Removes the delegate from both lists; null does nothing.
    void removeDelegate(LMObject* delegate);
    void removeAllDelegates();
    // The delegate's registered targeted handler, else its standard one, else null.
    LMTouchHandler* findHandler(const LMObject* delegate) const;
    // Changes the priority of the delegate's handler and re-sorts the lists.
    void setPriority(int32_t priority, LMObject* delegate);

    // Transitions switch dispatching off while they run.
    bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }

    // The handlers in the order they are served.
    const std::vector<LMRef<LMTargetedTouchHandler>>& targetedHandlers() const { return targetedHandlers_; }
    const std::vector<LMRef<LMStandardTouchHandler>>& standardHandlers() const { return standardHandlers_; }

    void touchesBegan(const TouchSet& touches, TouchEvent* event) override;
    void touchesMoved(const TouchSet& touches, TouchEvent* event) override;
    void touchesEnded(const TouchSet& touches, TouchEvent* event) override;
    void touchesCancelled(const TouchSet& touches, TouchEvent* event) override;
    // One dispatch of `touches` for the event kind `touchType` (an LMTouchType).
    void touches(const TouchSet& touches, TouchEvent* event, uint32_t touchType);

protected:
    LMTouchDispatcher();
    ~LMTouchDispatcher() override = default;

private:
    static LMSingleton<LMTouchDispatcher> shared_;

    template <class Handler>
    void forceAddHandler(Handler* handler, std::vector<LMRef<Handler>>& handlers);
    void forceRemoveDelegate(const LMObject* delegate);
    void forceRemoveAllDelegates();
    void forceSetPriority(int32_t priority, const LMObject* delegate);
    void addHandler(LMTouchHandler* handler);
    bool isQueuedForAdding(const LMObject* delegate) const;
    // Serves the targeted handlers; swallowed touches leave `standardTouches` when it is a copy.
    void dispatchTargeted(const TouchSet& touches, TouchEvent* event, uint32_t touchType, TouchSet* standardTouches);
    void dispatchStandard(const TouchSet& touches, TouchEvent* event, uint32_t touchType);
    void applyQueuedRequests();

    std::vector<LMRef<LMTargetedTouchHandler>> targetedHandlers_;
    std::vector<LMRef<LMStandardTouchHandler>> standardHandlers_;
    // Depth of the dispatches running (a call-back may dispatch again); changes wait while > 0.
    int locked_ = 0;
    std::vector<LMRef<LMTouchHandler>> handlersToAdd_;
    std::vector<LMRef<LMObject>> handlersToRemove_;
    std::vector<std::pair<LMRef<LMObject>, int32_t>> prioritiesToSet_;
    bool toQuit_ = false;
    bool dispatchEvents_ = true;
};
