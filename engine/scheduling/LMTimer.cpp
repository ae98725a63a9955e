/*
 * Calls a selector on a target once enough ticks have added up to its interval. An elapsed value
 * of -1 marks a timer that has not ticked yet.
 */
#include "LMTimer.h"

#include "nodes/lmClassName.h"

#include "Log.h"
#include "foundation/VisibleChanges.h"

#include <cinttypes>

LMRef<LMTimer> LMTimer::timerWithTarget(LMObject* target, Selector selector)
{
    return timerWithTarget(target, selector, 0);
}

LMRef<LMTimer> LMTimer::timerWithTarget(LMObject* target, Selector selector, lmTime interval)
{
    return lmInit(new LMTimer, [&](LMTimer& timer) { return timer.initWithTarget(target, selector, interval); });
}

bool LMTimer::init()
{
    LMAssert(false, "LMTimer: Init not supported.");
    return false;
}

bool LMTimer::initWithTarget(LMObject* target, Selector selector)
{
    return initWithTarget(target, selector, 0);
}

bool LMTimer::initWithTarget(LMObject* target, Selector selector, lmTime interval)
{
    target_ = target;
    selector_ = selector;
    interval_ = interval;
    elapsed_ = -1;
    return true;
}

void LMTimer::update(lmTime dt)
{
    // The first tick's dt is discarded. With an interval of 0.5 and ticks of 0.2, elapsed runs 0,
    // 0.2, 0.4, 0.6, and the call gets 0.6. With an interval of 0, the timer fires on every tick,
    // starting with elapsed 0.
    if (elapsed_ == -1)
        elapsed_ = 0;
    else
        elapsed_ += dt;
    if (elapsed_ >= interval_) {
        VisibleChanges::note();
        selector_(target_, elapsed_);
        // The clock restarts at 0, so the 0.1 that went past the interval is dropped.
        elapsed_ = 0;
    }
}

std::string LMTimer::description() const
{
    return lmFormat("<%s = %08" PRIXPTR " | target:%s selector:(%s)>", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), target_ ? lmClassName(*target_).c_str() : "(null)",
                    selector_.name());
}
