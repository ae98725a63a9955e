/*
 * Resolves action targets to nodes, and stops composite parts only while they have a target.
 */
#include "actions/lmActionTarget.h"

#include "actions/LMAction.h"
#include "nodes/LMNode.h"

LMNode* lmActionNode(LMObject* target)
{
    return lmActionTargetAs<LMNode>(target, "LMNode");
}

void lmStopIfRunning(LMAction* part)
{
    if (part->target() != nullptr)
        part->stop();
}
