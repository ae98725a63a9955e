#pragma once
// Whether a sound was really mixed, read from its OpenAL source in the current context.
#include <AL/al.h>

// The device has mixed some of the sound, or all of it.
inline bool sourceHasPlayed(ALuint source)
{
    ALint offset = 0, state = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return offset > 0 || state == AL_STOPPED;
}
