#include "echora/ECSoundSource.h"

#include "echora/ECSoundEngine.h"
#include "foundation/NotificationCenter.h"

#include <AL/alc.h>

ECSoundSource::ECSoundSource(ALuint sourceId, int32_t sourceIndex, ECSoundEngine& engine)
    : _sourceId(sourceId), _sourceIndex(uint32_t(sourceIndex)), _engine(&engine)
{
    _preMuteGain = gain();
}

ECSoundSource::~ECSoundSource()
{
    _engine->_soundSourcePreRelease(*this);
}

bool ECSoundSource::recordError()
{
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

void ECSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    recordError();
}

float ECSoundSource::pitch()
{
    ALfloat value = 0;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    recordError();
    return value;
}

void ECSoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    recordError();
}

float ECSoundSource::pan()
{
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    recordError();
    return x;
}

void ECSoundSource::setGain(float gain)
{
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    recordError();
}

float ECSoundSource::gain()
{
    if (mute_)
        return _preMuteGain;
    ALfloat value = 0;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    recordError();
    return value;
}

void ECSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

bool ECSoundSource::looping()
{
    ALint value = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    recordError();
    return value != 0;
}

bool ECSoundSource::isPlaying()
{
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

void ECSoundSource::setSoundId(int32_t soundId)
{
    _engine->_soundSourceAttachToBuffer(*this, soundId);
}

float ECSoundSource::durationInSeconds() const
{
    return _engine->bufferDurationInSeconds(_soundId);
}

bool ECSoundSource::play()
{
    if (!enabled_)
        return false;
    alSourcePlay(_sourceId);
    if (recordError())
        return true;
    if (!alcGetCurrentContext())
        NotificationCenter::defaultCenter()->post(kECN_BadAlContext);
    return false;
}

bool ECSoundSource::pause()
{
    alSourcePause(_sourceId);
    return recordError();
}

bool ECSoundSource::stop()
{
    alSourceStop(_sourceId);
    return recordError();
}

bool ECSoundSource::rewind()
{
    alSourceRewind(_sourceId);
    return recordError();
}

void ECSoundSource::setMute(bool mute)
{
    if (mute == mute_)
        return;
    if (mute) {
        _preMuteGain = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void ECSoundSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled)
        stop();
}
