/*
 * Switches the calling thread's OpenAL context for the scope, and on destruction restores its
 * previous thread context, but only when the switch succeeded.
 */
#include "echora/NVContextScope.h"

#include "echora/NVSoundMgr.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

NVContextScope::NVContextScope() : NVContextScope(NVSoundMgr::openALContext()) {}

NVContextScope::NVContextScope(ALCcontext* own)
{
    if (!own || alcGetCurrentContext() == own)
        return;
    previous_ = alcGetThreadContext();
    switched_ = alcSetThreadContext(own) == ALC_TRUE;
}

NVContextScope::~NVContextScope()
{
    if (switched_)
        alcSetThreadContext(previous_);
}
