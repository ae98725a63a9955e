#pragma once
// How actions see the object they run on. The action manager accepts any object as a target;
// the property actions need a node, or a node with one of the node interfaces, and running
// them on anything else is a programming error that fails loudly here.

#include "LMObject.h"
#include "Log.h"

class LMNode;

LMNode* lmActionNode(LMObject* target);

template <class Interface>
Interface* lmActionTargetAs(LMObject* target, const char* interfaceName)
{
    auto* typed = dynamic_cast<Interface*>(target);
    LMAssert(typed != nullptr, "Action: the target does not implement %s", interfaceName);
    return typed;
}

class LMAction;

// Stops a part of a composite action if it is running; a part that was never started (or was
// already stopped) has no target and is left alone.
void lmStopIfRunning(LMAction* part);
