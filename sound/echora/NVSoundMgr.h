#pragma once
// A second, simpler OpenAL sound manager: named sounds, each with its own source and buffer,
// heard from one listener, all scaled by a master gain.

#include "echora/ECDevicePause.h"
#include "echora/NVSoundListener.h"
#include "echora/NVSoundSource.h"

#include "LMSingleton.h"
#include "LMMutex.h"

#include <AL/alc.h>

#include <string>
#include <unordered_map>

class NVSoundMgr : public LMObject {
public:
    // Made on first use; opens OpenAL, whose context then lives until the process exits. Any
    // thread may ask, and the reference stays valid through a purge on another thread.
    static LMRef<NVSoundMgr> sharedSoundManager();
    static void purgeSharedSoundManager();
    // The managers' own OpenAL context (never another engine's), null without a device.
    static ALCcontext* openALContext();
    // What lets that context's device sleep while nothing plays; null without the context.
    static ECDevicePause* devicePause();

    // Loads the sound and keeps it under "name.extension", replacing an earlier sound of that
    // key. Answers the sound (owned by the manager) or null when it could not be loaded.
    NVSoundSource* addSound(const std::string& name, const std::string& extension, Point position, bool looped);
    // Extension "wav".
    NVSoundSource* addSound(const std::string& name, Point position, bool looped);
    NVSoundSource* sound(const std::string& name, const std::string& extension) const;
    NVSoundSource* sound(const std::string& name) const;

    // False when no such sound; else plays it at the listener's position.
    bool play(const std::string& name, const std::string& extension);
    bool play(const std::string& name);
    bool stop(const std::string& name, const std::string& extension);
    bool stop(const std::string& name);

    LMRef<NVSoundListener> listener() const;
    void setListener(NVSoundListener* listener);
    float soundsMasterGain() const { return soundsMasterGain_; }
    // Reaches OpenAL at each sound's next setGain or play.
    void setSoundsMasterGain(float gain) { soundsMasterGain_ = gain; }

protected:
    NVSoundMgr();
    ~NVSoundMgr() override = default;
    virtual bool init();
    void initOpenAL();
    void initListener();

private:
    static LMSingleton<NVSoundMgr> shared_;

    std::unordered_map<std::string, LMRef<NVSoundSource>> sounds_;
    mutable LMMutex listenerMutex_;
    LMRef<NVSoundListener> listener_ LM_GUARDED_BY(listenerMutex_);
    float soundsMasterGain_ = 1.0f;
};
