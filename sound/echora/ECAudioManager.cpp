/*
 * Keeps one process-wide audio manager. sharedManager creates it lazily in the configured mode,
 * initAsynchronously creates it on a worker queue, and end waits for that worker and purges the
 * instance. The instance sets the session category from its mode, builds the sound engine and two
 * long-audio channels, and passes mute and enabled on to them. Application resign and activation,
 * session interruptions and the lost-context notification meet in two flags, resigned_ and
 * interrupted_. System-paused channels resume only once both flags are clear.
 */
#include "echora/ECAudioManager.h"

#include "echora/ECWorkerQueue.h"

#include "app/Application.h"
#include "Log.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Guards configuredMode, modeConfigured and initialiserQueue; managerState is atomic, so
// sharedManagerState reads it without this lock.
std::mutex classLock;  // configure, initAsynchronously, end
int32_t configuredMode = ECModeEffectsPlusMusicIfNoOtherAudio;
bool modeConfigured = false;
// Goes from uninitialised to initialising in initAsynchronously, to initialised at creation, and
// back to uninitialised in end.
std::atomic<int32_t> managerState{ECManagerUninitialised};
std::unique_ptr<ECWorkerQueue> initialiserQueue;

// Creates the shared manager off the main thread.
class ECAsynchInitialiser {
public:
    void main() { ECAudioManager::sharedManager(); }
};

int32_t modeForCreation()
{
    // With nothing configured, the default mode 2 (ECModeEffectsPlusMusicIfNoOtherAudio) is fixed
    // here under the lock.
    std::lock_guard lock(classLock);
    if (!modeConfigured) {
        configuredMode = ECModeEffectsPlusMusicIfNoOtherAudio;
        modeConfigured = true;
    }
    return configuredMode;
}

}  // namespace

constinit LMSingleton<ECAudioManager> ECAudioManager::shared_;

// ---- the shared manager ----

ECAudioManager* ECAudioManager::sharedManager()
{
    // Set only inside the factory, so only the call that actually created the manager posts the
    // notification.
    bool made = false;
    ECAudioManager* manager = shared_.instance([&made] {
        int32_t mode = modeForCreation();
        LMRef<ECAudioManager> fresh = lmInit(new ECAudioManager, [mode](ECAudioManager& m) { return m.init(mode); });
        // The state reads initialised before the notification below is posted.
        managerState = ECManagerInitialised;
        made = true;
        return fresh;
    });
    // Posted after the singleton's lock is let go: an observer may ask for the manager.
    if (made)
        NotificationCenter::defaultCenter()->post(kECN_AudioManagerInitialised);
    return manager;
}

int32_t ECAudioManager::sharedManagerState()
{
    return managerState.load();
}

void ECAudioManager::configure(int32_t mode)
{
    std::lock_guard lock(classLock);
    configuredMode = mode;
    modeConfigured = true;
}

void ECAudioManager::initAsynchronously(int32_t mode)
{
    std::lock_guard lock(classLock);
    // A second call, or one made after the manager exists, is ignored, and so is the mode it
    // carries.
    if (managerState != ECManagerUninitialised)
        return;
    managerState = ECManagerInitialising;
    configuredMode = mode;
    modeConfigured = true;
    initialiserQueue = std::make_unique<ECWorkerQueue>();
    // The worker calls sharedManager, which reads the mode stored just above through
    // modeForCreation.
    initialiserQueue->addOperation([] { ECAsynchInitialiser().main(); });
}

void ECAudioManager::end()
{
    // The queue is taken out under classLock but destroyed outside it. A creation running on the
    // worker takes classLock in modeForCreation, so destroying the queue while holding the lock
    // would wait on a thread that is itself waiting for the lock.
    std::unique_ptr<ECWorkerQueue> initialiser;
    {
        std::lock_guard lock(classLock);
        initialiser.swap(initialiserQueue);
    }
    initialiser.reset();  // a running creation finishes first
    shared_.purge();
    // Reset only after the purge, so a state check never sees uninitialised while the old manager
    // still exists.
    managerState = ECManagerUninitialised;
}

ECAudioManager::ECAudioManager()
{
    shared_.refuseSecond();
}

bool ECAudioManager::init(int32_t mode)
{
    // session_ must be set before setMode, which reads other-audio state and sets the category
    // through it.
    session_ = ECAudioSession::sharedInstance();
    session_->setDelegate(this);
    mode_ = mode;
    setMode(mode);
    soundEngine_ = ECSoundEngine::create();
    // A missing device is only logged; init still succeeds, so the manager exists with sound off.
    if (!soundEngine_->functioning())
        lmLog("ECAudioManager: no audio device, sound is off");
    // Both channels share this one stream context.
    LMRef<ECStreamContext> musicContext = ECStreamContext::createForEngine(soundEngine_.get());
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
        channel = ECLongAudioSource::create(musicContext.get());
    // Only channel 0 gets this manager as delegate, so ecAudioSourceDidFinishPlaying reports the
    // end of background music only.
    backgroundMusic_ = audioSourceChannels_[0].get();
    backgroundMusic_->setBackgroundMusic(true);
    backgroundMusic_->setDelegate(this);
    // The token is kept so the destructor can reset it and stop callbacks that capture this.
    badContextObserver_ = NotificationCenter::defaultCenter()->addObserver(
        kECN_BadAlContext, nullptr, [this](const Notification&) { badAlContextHandler(); });
    return true;
}

ECAudioManager::~ECAudioManager()
{
    if (backgroundMusic_)
        stopBackgroundMusic();
    soundEngine_ = nullptr;
    badContextObserver_.reset();
    // Observers capturing this are dropped before the manager is gone.
    for (ObserverToken& observer : appEventObservers_)
        observer.reset();
    if (session_) {
        audioSessionSetActive(false);
        // The delegate is cleared only if it is still this manager, so a delegate installed later
        // is left alone.
        if (session_->delegate() == this)
            session_->setDelegate(nullptr);
    }
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_) {
        if (channel)
            channel->setDelegate(nullptr);  // a fader may keep the channel alive past us
        channel = nullptr;
    }
}

// ---- mode and session ----

void ECAudioManager::setMode(int32_t mode)
{
    mode_ = mode;
    // Mode 2 and any unknown value fall to the default case. There, when another app is playing,
    // the category is Ambient and no music plays; otherwise it is SoloAmbient and music may play.
    switch (mode) {
    case ECModeEffectsOnly:
        audioSessionCategory_ = AVAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case ECModeEffectsPlusMusic:
        audioSessionCategory_ = AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case ECModeMediaPlayback:
        audioSessionCategory_ = AVAudioSessionCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case ECModePlayAndRecord:
        audioSessionCategory_ = AVAudioSessionCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default: {
        bool otherAudio = isOtherAudioPlaying();
        audioSessionCategory_ = otherAudio ? AVAudioSessionCategoryAmbient : AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = !otherAudio;
        break;
    }
    }
    // The category is applied on every mode change, and its result is not checked.
    audioSessionSetCategory(audioSessionCategory_);
}

bool ECAudioManager::audioSessionSetCategory(const std::string& category)
{
    return session_->setCategory(category);
}

bool ECAudioManager::audioSessionSetActive(bool active)
{
    // audioSessionActive_ changes only when the session accepts the change.
    if (!session_->setActive(active))
        return false;
    audioSessionActive_ = active;
    return true;
}

bool ECAudioManager::isOtherAudioPlaying() const
{
    return session_->otherAudioIsPlaying() != 0;
}

bool ECAudioManager::isDeviceMuted() const
{
    return session_->audioRoute().empty();
}

// ---- channels ----

ECLongAudioSource* ECAudioManager::audioSourceForChannel(int32_t channel) const
{
    // With kChannelCount 2, only 0 and 1 are valid; -1 or 2 give null.
    if (channel < 0 || channel >= kChannelCount)
        return nullptr;
    return audioSourceChannels_[size_t(channel)].get();
}

ECLongAudioSource* ECAudioManager::audioSourceLoad(const std::string& path, int32_t channel)
{
    ECLongAudioSource* source = audioSourceForChannel(channel);
    // Nothing is loaded for an invalid channel, and the caller gets null.
    if (source)
        source->load(path);
    return source;
}

void ECAudioManager::setMute(bool mute)
{
    // An unchanged value is ignored; otherwise the engine and both channels are told.
    if (mute == mute_)
        return;
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
        channel->setMute(mute);
}

void ECAudioManager::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
        channel->setEnabled(enabled);
}

// ---- background music ----

void ECAudioManager::preloadBackgroundMusic(const std::string& path)
{
    backgroundMusic_->load(path);
}

void ECAudioManager::playBackgroundMusic(const std::string& path, bool loop)
{
    // The file is loaded even when it will not start, so it is ready once music is allowed or
    // unmuted.
    backgroundMusic_->load(path);
    if (!willPlayBackgroundMusic_ || mute_)
        return;
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    backgroundMusic_->play();
}

void ECAudioManager::stopBackgroundMusic()
{
    backgroundMusic_->stop();
}

void ECAudioManager::pauseBackgroundMusic()
{
    backgroundMusic_->pause();
}

void ECAudioManager::resumeBackgroundMusic()
{
    // The same gate as playBackgroundMusic: no resume in a mode without music or while muted.
    if (willPlayBackgroundMusic_ && !mute_)
        backgroundMusic_->resume();
}

void ECAudioManager::rewindBackgroundMusic()
{
    backgroundMusic_->rewind();
}

bool ECAudioManager::isBackgroundMusicPlaying() const
{
    return backgroundMusic_->isPlaying();
}

void ECAudioManager::setBackgroundMusicCompletionListener(LMObject* listener, Selector selector)
{
    backgroundMusicCompletionListener_ = listener;
    backgroundMusicCompletionSelector_ = selector;
}

void ECAudioManager::ecAudioSourceDidFinishPlaying(ECLongAudioSource*)
{
    // Nothing is called while no selector is set; the listener may be null.
    if (backgroundMusicCompletionSelector_)
        backgroundMusicCompletionSelector_(backgroundMusicCompletionListener_);
}

// ---- application life cycle ----

void ECAudioManager::setResignBehavior(int32_t behavior, bool autoHandle)
{
    // Observers are added only once. Later calls change only the behavior, and autoHandle false
    // never removes observers already added.
    if (autoHandle && !isObservingAppEvents_) {
        LMRef<NotificationCenter> centre = NotificationCenter::defaultCenter();
        appEventObservers_[0] = centre->addObserver(kApplicationWillResignActiveNotification, nullptr,
                                                    [this](const Notification&) { applicationWillResignActive(); });
        appEventObservers_[1] = centre->addObserver(kApplicationDidBecomeActiveNotification, nullptr,
                                                    [this](const Notification&) { applicationDidBecomeActive(); });
        appEventObservers_[2] = centre->addObserver(kApplicationWillTerminateNotification, nullptr,
                                                    [this](const Notification&) { applicationWillTerminate(); });
        isObservingAppEvents_ = true;
    }
    resignBehavior_ = behavior;
}

void ECAudioManager::applicationWillResignActive()
{
    resigned_ = true;
    // Resigning always drops to Ambient; setMode on return restores the mode's category.
    audioSessionSetCategory(AVAudioSessionCategoryAmbient);
    // With ECResignDoNothing, only the category changes. StopAll stops channels without marking
    // them, so they never resume.
    if (resignBehavior_ == ECResignStopAll) {
        for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
            channel->stop();
    } else if (resignBehavior_ == ECResignStopAndResume) {
        for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_) {
            bool playing = channel->isPlaying();
            // A channel that is not playing has its mark cleared here, so a stale mark cannot
            // resume it later.
            channel->setSystemPaused(playing);
            if (playing)
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            channel->stop();
        }
    }
}

void ECAudioManager::applicationDidBecomeActive()
{
    // Becoming active without a prior resign does nothing.
    if (!resigned_)
        return;
    resigned_ = false;
    // Reapplying the mode re-checks mode 2 against whatever other audio is playing now.
    setMode(mode_);
    // During an interruption the session is not ours: the channels wait for its end.
    if (!interrupted_)
        resumeSystemPausedChannels();
}

void ECAudioManager::resumeSystemPausedChannels()
{
    // Outside StopAndResume, or with music not allowed, the marks stay set and no channel resumes.
    if (resignBehavior_ != ECResignStopAndResume || !willPlayBackgroundMusic_)
        return;
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_) {
        if (!channel->systemPaused())
            continue;
        channel->resume();
        channel->setSystemPaused(false);
    }
}

void ECAudioManager::applicationWillTerminate()
{
    // Termination only stops background music; channel 1 is left alone.
    stopBackgroundMusic();
}

// ---- interruptions ----

void ECAudioManager::beginInterruption()
{
    audioSessionInterrupted();
}

void ECAudioManager::endInterruption()
{
    audioSessionResumed();
}

void ECAudioManager::endInterruptionWithFlags(uint64_t flags)
{
    // Only the exact value 1 resumes. Flags 0, or 3 with another bit set, leave interrupted_ set
    // until another resume path runs.
    if (flags == kECAudioSessionShouldResume)
        audioSessionResumed();
}

void ECAudioManager::audioSessionInterrupted()
{
    // A repeated begin is ignored, so channels are not told twice.
    if (interrupted_)
        return;
    interrupted_ = true;
    // Nothing else pauses music here: a channel left playing would go on while we count it paused.
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
        channel->audioPlayerBeginInterruption(channel->audioSourcePlayer());
    // The current OpenAL context is detached while the session is lost, and alGetError then clears
    // any error flag that was left set.
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void ECAudioManager::audioSessionResumed()
{
    if (!interrupted_)
        return;
    // Cleared first, so a nested or repeated resume returns at once.
    interrupted_ = false;
    bool active = audioSessionSetActive(true);
    // Up to 11 activation attempts with 0.5 s waits between them, at most 5 s of waiting on the
    // calling thread.
    for (int retry = 0; !active && retry < kActivationRetries; ++retry) {
        session_->waitBeforeRetry(kActivationRetryDelay);
        active = audioSessionSetActive(true);
    }
    // The engine's context is restored even if the session stayed inactive.
    if (!alcGetCurrentContext() && soundEngine_->openALContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
    // Without the session, music stays paused, and says so.
    if (!active)
        return;
    for (LMRef<ECLongAudioSource>& channel : audioSourceChannels_)
        channel->audioPlayerEndInterruption(channel->audioSourcePlayer(), willPlayBackgroundMusic_);
    // Still resigned: the channels wait for applicationDidBecomeActive.
    if (!resigned_)
        resumeSystemPausedChannels();
}

void ECAudioManager::badAlContextHandler()
{
    // Acts only during an interruption with no current context, and then runs the full resume
    // path.
    if (interrupted_ && !alcGetCurrentContext())
        audioSessionResumed();
}
