/*
 * Holds the default behaviour of the root action: init clears both targets and sets the invalid
 * tag, isDone answers true at once, and step and update only log, leaving the motion to
 * subclasses.
 */
#include "LMAction.h"

#include "nodes/lmClassName.h"

#include "Log.h"

#include <cinttypes>

LMRef<LMAction> LMAction::action()
{
    return lmInit(new LMAction, [](LMAction& action) { return action.init(); });
}

bool LMAction::init()
{
    originalTarget_ = nullptr;
    target_ = nullptr;
    tag_ = kLMActionTagInvalid;
    return true;
}

LMRef<LMAction> LMAction::copy() const
{
    // Builds a plain LMAction whatever the dynamic type, so only the tag carries over; a subclass
    // overrides copy to keep its own parameters.
    LMRef<LMAction> copy = action();
    copy->setTag(tag_);
    return copy;
}

void LMAction::startWithTarget(LMObject* target)
{
    originalTarget_ = target;
    target_ = target;
}

void LMAction::stop()
{
    target_ = nullptr;
}

bool LMAction::isDone() const
{
    return true;
}

void LMAction::step(lmTime dt)
{
    (void)dt;
    LUMARALOG("[Action step]. override me");
}

void LMAction::update(lmTime time)
{
    (void)time;
    LUMARALOG("[Action update]. override me");
}

std::string LMAction::description() const
{
    return lmFormat("<%s = %08" PRIXPTR " | Tag = %" PRId64 ">", lmClassName(*this).c_str(),
                    reinterpret_cast<uintptr_t>(this), tag_);
}
