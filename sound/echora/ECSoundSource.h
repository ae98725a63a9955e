#pragma once
// One OpenAL source of the engine, locked for a caller who drives it directly. The slot is
// unlocked when this object dies.
#include "echora/ECAudioInterrupt.h"
#include "LMObject.h"

#include <AL/al.h>

#include <cstdint>

class ECSoundEngine;

class ECSoundSource : public LMObject, public ECAudioTransportProtocol, public ECAudioInterruptProtocol {
public:
    void setPitch(float pitch);
    float pitch();
    // Left-right position: the source's x.
    void setPan(float pan);
    float pan();
    // While muted, the gain that unmuting restores.
    void setGain(float gain);
    float gain();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();

    // Attaches another loaded buffer of the engine.
    void setSoundId(int32_t soundId);
    int32_t soundId() const { return soundId_; }
    float durationInSeconds() const;

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    int32_t lastError() const { return lastError_; }
    uint32_t sourceId() const { return sourceId_; }
    uint32_t sourceIndex() const { return sourceIndex_; }

protected:
    ~ECSoundSource() override;

private:
    friend class ECSoundEngine;
    ECSoundSource(ALuint sourceId, int32_t sourceIndex, ECSoundEngine& engine);
    // Stores the error the last OpenAL call left; answers whether there was none. The caller
    // holds the engine's lock.
    bool recordError();
    // Runs one OpenAL call under the engine's lock and records its error.
    template <class Call>
    bool alCall(Call&& call);

    int32_t lastError_ = AL_NO_ERROR;
    ALuint sourceId_ = 0;
    uint32_t sourceIndex_ = 0;
    // Retained, so a source handed out never outlives the device it plays on.
    LMRef<ECSoundEngine> engine_;
    int32_t soundId_ = -1;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};
