#pragma once
// What the touch dispatcher calls on the objects registered with it. A delegate is an engine
// object (it derives from LMObject too); the dispatcher retains it while it is registered.

#include "touch/Touch.h"

#include <cstdint>

// Bits of the call-backs a delegate implements, by event kind.
enum : int32_t {
    kLMTouchBeganBit = 1 << 0,
    kLMTouchMovedBit = 1 << 1,
    kLMTouchEndedBit = 1 << 2,
    kLMTouchCancelledBit = 1 << 3,
    kLMTouchAllBits = kLMTouchBeganBit | kLMTouchMovedBit | kLMTouchEndedBit | kLMTouchCancelledBit,
};

// Receives whole sets of touches.
class LMStandardTouchDelegate {
public:
    virtual void lmTouchesBegan(const TouchSet&, TouchEvent*) {}
    virtual void lmTouchesMoved(const TouchSet&, TouchEvent*) {}
    virtual void lmTouchesEnded(const TouchSet&, TouchEvent*) {}
    virtual void lmTouchesCancelled(const TouchSet&, TouchEvent*) {}
    // The call-backs above that this delegate implements; read once when it registers.
    virtual int32_t standardTouchCallbacks() const { return kLMTouchAllBits; }

protected:
    ~LMStandardTouchDelegate() = default;
};

// Receives touches one at a time: only those it claimed by answering true when they began.
class LMTargetedTouchDelegate {
public:
    virtual bool lmTouchBegan(Touch* touch, TouchEvent* event) = 0;
    virtual void lmTouchMoved(Touch*, TouchEvent*) {}
    virtual void lmTouchEnded(Touch*, TouchEvent*) {}
    virtual void lmTouchCancelled(Touch*, TouchEvent*) {}
    // The call-backs above that this delegate implements; read once when it registers. Began
    // is asked whatever this says.
    virtual int32_t targetedTouchCallbacks() const { return kLMTouchAllBits; }

protected:
    ~LMTargetedTouchDelegate() = default;
};
