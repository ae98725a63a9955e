/*
 * Default reverse: null, for actions that cannot be played backwards.
 */
#include "actions/LMFiniteTimeAction.h"

LMRef<LMFiniteTimeAction> LMFiniteTimeAction::reverse() const
{
    return nullptr;
}
