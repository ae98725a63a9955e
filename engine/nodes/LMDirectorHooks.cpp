/*
 * Keeps one function-local set of director hooks and answers each conversion through them, or with
 * the origin when none is installed.
 */
#include "nodes/LMDirectorHooks.h"

LMDirectorHooks& lmDirectorHooks()
{
    static LMDirectorHooks hooks;
    return hooks;
}

Point lmDirectorConvertToGL(Point uiPoint)
{
    const auto& convert = lmDirectorHooks().convertToGL;
    return convert ? convert(uiPoint) : PointZero;
}

Point lmDirectorConvertToUI(Point glPoint)
{
    const auto& convert = lmDirectorHooks().convertToUI;
    return convert ? convert(glPoint) : PointZero;
}
