#pragma once
// Applies an interpolated value to one property of a target each time its driver calls `modify`
// with the current progress. The modifier owns no timer (ECFader drives one from the scheduler)
// and keeps its target alive while it lives.
#include "echora/ECFloatInterpolator.h"
#include "echora/ECLongAudioSource.h"
#include "echora/ECSoundEngine.h"
#include "echora/ECSoundSource.h"

#include <functional>
#include <typeinfo>

class ECPropertyModifier : public LMObject {
public:
    // A modifier of no property: its steps set and read nothing.
    static LMRef<ECPropertyModifier> create(LMObject* target, int32_t type, float startVal, float endVal);

    // Below 1: the interpolated value; from 1 on: the end value, then the target stopped when asked.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int32_t interpolationType() const { return interpolator_->interpolationType(); }
    void setInterpolationType(int32_t type) { interpolator_->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }

    LMObject* target() const { return target_.get(); }
    // The property as the target reports it now.
    float currentValue() { return _getTargetProperty(); }

protected:
    ECPropertyModifier() = default;
    bool init(LMObject* target, int32_t type, float startVal, float endVal);

    virtual void _setTargetProperty(float) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // The class of target the modifier is meant for; nothing checks it.
    virtual const std::type_info& _allowableType() const { return typeid(LMObject); }

private:
    LMRef<ECFloatInterpolator> interpolator_;
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    LMRef<LMObject> target_;
    bool stopTargetWhenComplete_ = false;
};

// A modifier bound to one property of one class of target: its setter, getter and stop.
template <class Target, auto Set, auto Get, auto Stop>
class ECTargetPropertyModifier final : public ECPropertyModifier {
public:
    static LMRef<ECTargetPropertyModifier> create(Target* target, int32_t type, float startVal, float endVal)
    {
        return lmInit(new ECTargetPropertyModifier, [&](ECTargetPropertyModifier& m) {
            return m.init(target, type, startVal, endVal);
        });
    }

protected:
    void _setTargetProperty(float value) override { std::invoke(Set, object(), value); }
    float _getTargetProperty() override { return std::invoke(Get, object()); }
    void _stopTarget() override { std::invoke(Stop, object()); }
    const std::type_info& _allowableType() const override { return typeid(Target); }

private:
    ECTargetPropertyModifier() = default;
    Target& object() const { return *static_cast<Target*>(target()); }
};

using ECSoundSourceFader =
    ECTargetPropertyModifier<ECSoundSource, &ECSoundSource::setGain, &ECSoundSource::gain, &ECSoundSource::stop>;
using ECSoundSourcePanner =
    ECTargetPropertyModifier<ECSoundSource, &ECSoundSource::setPan, &ECSoundSource::pan, &ECSoundSource::stop>;
using ECSoundSourcePitchBender =
    ECTargetPropertyModifier<ECSoundSource, &ECSoundSource::setPitch, &ECSoundSource::pitch, &ECSoundSource::stop>;
using ECSoundEngineFader = ECTargetPropertyModifier<ECSoundEngine, &ECSoundEngine::setMasterGain,
                                                    &ECSoundEngine::masterGain, &ECSoundEngine::stopAllSounds>;
using ECLongAudioSourceFader = ECTargetPropertyModifier<ECLongAudioSource, &ECLongAudioSource::setVolume,
                                                        &ECLongAudioSource::volume, &ECLongAudioSource::pause>;
