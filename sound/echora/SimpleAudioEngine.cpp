/*
 * A facade over the shared ECAudioManager. init takes the manager, its sound engine and a buffer
 * manager made on that engine, and each call forwards to one of these three. Effects go from file
 * to buffer id through the buffer manager, then to the engine, which plays them or wraps them in a
 * source. Background music, mute and enable go to the manager. The facade is a singleton; end
 * purges it before ending the manager.
 */
#include "echora/SimpleAudioEngine.h"

#include "echora/ECSoundSource.h"

constinit LMSingleton<SimpleAudioEngine> SimpleAudioEngine::shared_;

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    // Made on the first call, which runs init.
    return shared_.instance([] { return lmInit(new SimpleAudioEngine, &SimpleAudioEngine::init); });
}

void SimpleAudioEngine::end()
{
    // The facade first: its buffer manager refers to the engine that the manager's end releases.
    shared_.purge();
    ECAudioManager::end();
}

SimpleAudioEngine::SimpleAudioEngine()
{
    shared_.refuseSecond();
}

bool SimpleAudioEngine::init()
{
    // Order matters: the engine comes from the manager, and the buffer manager is made on that
    // engine.
    audioManager_ = ECAudioManager::sharedManager();
    soundEngine_ = audioManager_->soundEngine();
    bufferManager_ = ECBufferManager::createWithEngine(soundEngine_);
    return true;
}

// ---- effects ----

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath)
{
    // Defaults to pitch 1, pan 0 and gain 1.
    return playEffect(filePath, 1.0f, 0.0f, 1.0f);
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain)
{
    int32_t soundId = bufferManager_->bufferForFile(filePath, true);
    // A file that gives no buffer plays nothing and answers ECPlayMuted instead of a sound id.
    if (soundId == ECNoBuffer)
        return ECPlayMuted;
    return soundEngine_->playSound(soundId, 0, pitch, pan, gain, false);
}

void SimpleAudioEngine::stopEffect(uint32_t soundId)
{
    soundEngine_->stopSound(soundId);
}

// Only loads the buffer; its id is not needed here.
void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    (void)bufferManager_->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    bufferManager_->releaseBufferForFile(filePath);
}

LMRef<ECSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    int32_t soundId = bufferManager_->bufferForFile(filePath, true);
    // Null when the file gives no buffer.
    if (soundId == ECNoBuffer)
        return nullptr;
    return soundEngine_->soundSourceForSound(soundId, 0);
}

// ---- background music ----

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    audioManager_->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath)
{
    // Without a loop flag, the music loops.
    audioManager_->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    audioManager_->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    audioManager_->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    audioManager_->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    audioManager_->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    audioManager_->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const
{
    return audioManager_->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() const
{
    return audioManager_->willPlayBackgroundMusic();
}

// ---- mute, enable, volumes ----

void SimpleAudioEngine::setMute(bool mute)
{
    // A call with the value already recorded returns early, so the manager is told only of changes
    // against the facade's own record.
    if (mute == mute_)
        return;
    mute_ = mute;
    audioManager_->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled)
{
    // Same early return as setMute, against enabled_.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    audioManager_->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume() const
{
    // The volume lives on the manager's background music object; nothing is cached here.
    return audioManager_->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    audioManager_->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() const
{
    // The effects volume is read from and written to the sound engine's master gain.
    return soundEngine_->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    soundEngine_->setMasterGain(volume);
}
