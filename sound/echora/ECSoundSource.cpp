/*
 * Wraps one OpenAL source the engine has locked for a caller. Each property call goes through
 * alCall, which runs it under the engine's buffer-load mutex and keeps its alGetError result in
 * lastError_. Mute and enable state live on this object: muting parks the gain in preMuteGain_ and
 * sets OpenAL's gain to zero, while disabling stops the source and makes play refuse. Destruction
 * hands the source back to the engine.
 */
#include "echora/ECSoundSource.h"

#include "echora/ECSoundEngine.h"
#include "foundation/NotificationCenter.h"

#include <AL/alc.h>

ECSoundSource::ECSoundSource(ALuint sourceId, int32_t sourceIndex, ECSoundEngine& engine)
    : sourceId_(sourceId), sourceIndex_(uint32_t(sourceIndex)), engine_(&engine)
{
    // Seeds the remembered gain with the gain OpenAL already holds for this source.
    preMuteGain_ = gain();
}

ECSoundSource::~ECSoundSource()
{
    engine_->_soundSourcePreRelease(*this);
}

bool ECSoundSource::recordError()
{
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

template <class Call>
bool ECSoundSource::alCall(Call&& call)
{
    // alGetError runs under the same lock, so the error read here is the one this call left.
    LMLockGuard lock(engine_->mutexBufferLoad_);
    call();
    return recordError();
}

void ECSoundSource::setPitch(float pitch)
{
    alCall([&] { alSourcef(sourceId_, AL_PITCH, pitch); });
}

float ECSoundSource::pitch()
{
    ALfloat value = 0;
    alCall([&] { alGetSourcef(sourceId_, AL_PITCH, &value); });
    return value;
}

void ECSoundSource::setPan(float pan)
{
    alCall([&] { alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f); });
}

float ECSoundSource::pan()
{
    ALfloat x = 0, y = 0, z = 0;
    alCall([&] { alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z); });
    return x;
}

void ECSoundSource::setGain(float gain)
{
    // While muted, a new gain is only remembered; unmuting applies it.
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    alCall([&] { alSourcef(sourceId_, AL_GAIN, gain); });
}

float ECSoundSource::gain()
{
    // A muted source reports its remembered gain, not the zero OpenAL holds.
    if (mute_)
        return preMuteGain_;
    ALfloat value = 0;
    alCall([&] { alGetSourcef(sourceId_, AL_GAIN, &value); });
    return value;
}

void ECSoundSource::setLooping(bool looping)
{
    alCall([&] { alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE); });
}

bool ECSoundSource::looping()
{
    ALint value = 0;
    alCall([&] { alGetSourcei(sourceId_, AL_LOOPING, &value); });
    return value != 0;
}

bool ECSoundSource::isPlaying()
{
    ALint state = 0;
    alCall([&] { alGetSourcei(sourceId_, AL_SOURCE_STATE, &state); });
    return state == AL_PLAYING;
}

void ECSoundSource::setSoundId(int32_t soundId)
{
    engine_->_soundSourceAttachToBuffer(*this, soundId);
}

float ECSoundSource::durationInSeconds() const
{
    return engine_->bufferDurationInSeconds(soundId_);
}

bool ECSoundSource::play()
{
    if (!enabled_)
        return false;
    // The engine first wakes a device that paused for quiet.
    engine_->deviceWillPlay();
    if (alCall([&] { alSourcePlay(sourceId_); }))
        return true;
    // A failed play with no current context is reported through a notification.
    if (!alcGetCurrentContext())
        NotificationCenter::defaultCenter()->post(kECN_BadAlContext);
    return false;
}

bool ECSoundSource::pause()
{
    return alCall([&] { alSourcePause(sourceId_); });
}

bool ECSoundSource::stop()
{
    return alCall([&] { alSourceStop(sourceId_); });
}

bool ECSoundSource::rewind()
{
    return alCall([&] { alSourceRewind(sourceId_); });
}

void ECSoundSource::setMute(bool mute)
{
    if (mute == mute_)
        return;
    if (mute) {
        // Gain is read and zeroed before mute_ is set, since setGain on a muted source only stores
        // the value.
        preMuteGain_ = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        // mute_ is cleared first so that setGain reaches OpenAL.
        mute_ = false;
        setGain(preMuteGain_);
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
