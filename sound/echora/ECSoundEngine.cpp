/*
 * Plays sounds through OpenAL from a fixed array of sources, split into source groups, and a
 * growable table of buffers indexed by sound id. mutexBufferLoad_ guards the table, the groups'
 * rotation and most OpenAL calls; notifications go out only after it is released. Files pass
 * through refusedFiles_ before they are loaded into a buffer slot, and asynchronous loads run on a
 * worker queue that is created on first use. init sets up the device, the sources and one group
 * holding them all; when no device opens, functioning_ stays false and play, stop and load calls
 * return early.
 */
#include "echora/ECSoundEngine.h"

#include "echora/ECAsynchBufferLoader.h"
#include "echora/ECSoundFileReader.h"
#include "echora/ECSoundSource.h"
#include "echora/ECUtilities.h"
#include "echora/ECWorkerQueue.h"
#include "echora/NVContextScope.h"
#include "foundation/NotificationCenter.h"

#include <numeric>

namespace {

// The host's mixer rate; 0 while none was set.
std::atomic<float> gMixerSampleRate{0.0f};

}  // namespace

// ---- creation and destruction ----

LMRef<ECSoundEngine> ECSoundEngine::create()
{
    return lmInit(new ECSoundEngine, [](ECSoundEngine& e) { return e.init(); });
}

// Stored process-wide and read by the next _initOpenAL; a rate of 0 or below makes mixerSampleRate
// answer kDefaultMixerRate.
void ECSoundEngine::setMixerSampleRate(float rate)
{
    gMixerSampleRate.store(rate);
}

float ECSoundEngine::mixerSampleRate()
{
    float rate = gMixerSampleRate.load();
    return rate > 0.0f ? rate : kDefaultMixerRate;
}

bool ECSoundEngine::init()
{
    setAsynchLoadProgress(0.0f);
    {
        LMLockGuard lock(mutexBufferLoad_);
        // The table is sized before OpenAL starts so that _generateBuffers has slots to fill.
        bufferTotal_ = kInitialBufferSlots;
        buffers_.resize(size_t(bufferTotal_));
        if (!_initOpenAL())
            return true;  // exists, but plays nothing
    }
    // Unlocked: the probe takes the engine's lock while the pause holds its own.
    if (devicePause_)
        sourcesWatch_ = devicePause_->watch([this] { return anySourcePlaying(); });
    // One group of every source that opened, so group 0 plays before any defineSourceGroups call.
    int32_t all = sourceTotal_;
    _setUpSourceGroups(&all, 1);
    functioning_ = true;
    preMuteGain_ = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
    return true;
}

bool ECSoundEngine::_initOpenAL()
{
    context_ = nullptr;
    // The rate is cut to whole hertz and stored back, so mixerSampleRate reports what was asked of
    // the device: 44100.7 becomes 44100.
    ALCint rate = ALCint(mixerSampleRate());
    gMixerSampleRate.store(float(rate));
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    // The rate goes in as a context attribute: that is how this OpenAL sets its mixer rate.
    const ALCint attributes[] = {ALC_FREQUENCY, rate, 0};
    context_ = alcCreateContext(device, attributes);
    if (context_) {
        alcMakeContextCurrent(context_);
        // Buffers and sources are generated only after the context is current, because OpenAL
        // calls act on the current context.
        _generateBuffers(0, bufferTotal_ - 1);
        _generateSources();
        devicePause_ = std::make_unique<ECDevicePause>(device);
    } else {
        alcCloseDevice(device);  // nothing else would ever close it
    }
    // Clears any error left by setup, so the next checked call starts from AL_NO_ERROR.
    alGetError();
    return true;
}

void ECSoundEngine::_generateSources()
{
    // Generation stops at the first failure, so sources 0 to sourceTotal_ - 1 are the usable ones,
    // with no gaps, and the rest hold id 0. If the 33rd alGenSources fails, sourceTotal_ is 32.
    sourceTotal_ = 0;
    alGetError();
    for (int i = 0; i < kSourceLimit; ++i) {
        SourceInfo& info = sources_[size_t(i)];
        alGenSources(1, &info.alSourceId);
        if (alGetError() != AL_NO_ERROR)
            break;
        // Detaching the buffer also tests that the new source answers calls before it is counted.
        alSourcei(info.alSourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &info.alSourceId);  // not counted, so nothing else frees it
            break;
        }
        info.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kSourceLimit; ++i) {
        sources_[size_t(i)].usable = false;
        sources_[size_t(i)].alSourceId = 0;
    }
}

// The range is inclusive. Each slot is marked Empty or Failed by its own alGenBuffers result, so
// one failure does not stop the rest.
void ECSoundEngine::_generateBuffers(int32_t startIndex, int32_t endIndex)
{
    for (int32_t i = startIndex; i <= endIndex; ++i) {
        BufferInfo& info = buffers_[size_t(i)];
        alGetError();
        alGenBuffers(1, &info.alBufferId);
        info.data = nullptr;
        info.state = alGetError() == AL_NO_ERROR ? ECBufferEmpty : ECBufferFailed;
    }
}

// Sets 0, then 0.7, and reads the gain back from source 0. getGainWorks_ is true only when exactly
// 0.7 comes back; setting 0 first keeps a stale 0.7 from passing.
void ECSoundEngine::_testGetGain()
{
    if (sourceTotal_ == 0)
        return;
    ALuint source = sources_[0].alSourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
}

ECSoundEngine::~ECSoundEngine()
{
    // The watch goes first because its probe calls anySourcePlaying on this engine.
    sourcesWatch_.reset();
    workerQueue_.reset();  // a running load still uses the table and the device
    if (!context_)
        return;
    // Sources are stopped and detached before any buffer is deleted, since OpenAL refuses to
    // delete a buffer that is still attached.
    stopAllSounds();
    _freeSourceGroups();
    for (int i = 0; i < sourceTotal_; ++i) {
        ALuint source = sources_[size_t(i)].alSourceId;
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        lastErrorCode_ = alGetError();
    }
    for (BufferInfo& info : buffers_)
        alDeleteBuffers(1, &info.alBufferId);
    buffers_.clear();
    devicePause_.reset();
    ALCdevice* device = alcGetContextsDevice(context_);
    // The context is detached if it is current, then destroyed; the device it used is closed last.
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device);
}

// ---- source groups ----

bool ECSoundEngine::defineSourceGroups(const std::vector<int32_t>& sizes)
{
    return defineSourceGroups(sizes.data(), sizes.size());
}

// Refuses a null array with a nonzero count, any negative size, and a sum above sourceTotal_. A
// group of size 0 is allowed, and it never yields a source. Sizes {4, 8} with 16 sources pass and
// use sources 0 to 11.
bool ECSoundEngine::defineSourceGroups(const int32_t* sizes, uint64_t total)
{
    if (total > 0 && !sizes)
        return false;
    // Summed in 64 bits so that many large sizes cannot wrap past the check.
    int64_t sum = 0;
    for (uint64_t i = 0; i < total; ++i) {
        if (sizes[i] < 0)
            return false;
        sum += sizes[i];
    }
    // More slots than sources would hand out sources that do not exist.
    if (sum > sourceTotal_)
        return false;
    return _redefineSourceGroups(sizes, total);
}

bool ECSoundEngine::_redefineSourceGroups(const int32_t* sizes, uint64_t total)
{
    // Sounds are stopped before the groups are rebuilt, so none keeps playing on a source that
    // moves to another group.
    if (sourceGroupTotal_ > 0) {
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(sizes, total);
}

// Each status packs a source index shifted left one bit, with the low bit as _lockSource's lock
// flag. Groups take consecutive sources: sizes {2, 3} give group 0 statuses 0 and 2 (sources 0 and
// 1) and group 1 statuses 4, 6 and 8 (sources 2, 3 and 4).
bool ECSoundEngine::_setUpSourceGroups(const int32_t* sizes, uint64_t total)
{
    sourceGroups_.resize(total);
    int32_t first = 0;
    for (uint64_t i = 0; i < total; ++i) {
        SourceGroup& group = sourceGroups_[i];
        group = SourceGroup{};
        group.total = sizes[i];
        group.statuses.resize(size_t(sizes[i]));
        for (int32_t j = 0; j < sizes[i]; ++j)
            group.statuses[size_t(j)] = (first + j) << 1;
        first += sizes[i];
    }
    sourceGroupTotal_ = total;
    return true;
}

void ECSoundEngine::_freeSourceGroups()
{
    sourceGroups_.clear();
    sourceGroupTotal_ = 0;
}

void ECSoundEngine::setSourceGroupNonInterruptible(int32_t group, bool isNonInterruptible)
{
    if (validGroup(group))
        sourceGroups_[size_t(group)].nonInterruptible = isNonInterruptible;
}

void ECSoundEngine::setSourceGroupEnabled(int32_t group, bool enabled)
{
    if (!validGroup(group))
        return;
    sourceGroups_[size_t(group)].enabledFlag = enabled;
    if (enabled)
        stopSourceGroup(group);
}

bool ECSoundEngine::sourceGroupEnabled(int32_t group) const
{
    return validGroup(group) && sourceGroups_[size_t(group)].enabledFlag;
}

// Sets or clears the low bit of the first status that holds sourceIndex; a source in no group is
// left alone.
void ECSoundEngine::_lockSource(int32_t sourceIndex, bool lock)
{
    for (SourceGroup& group : sourceGroups_) {
        for (int32_t& status : group.statuses) {
            if ((status >> 1) != sourceIndex)
                continue;
            status = lock ? (status | 1) : (status & ~1);
            return;
        }
    }
}

bool ECSoundEngine::isPlaying(ALuint source) const
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void ECSoundEngine::deviceWillPlay() const
{
    if (devicePause_)
        devicePause_->willPlay();
}

// In the engine's own context: the main thread, which asks, may have another one current.
bool ECSoundEngine::anySourcePlaying() const
{
    LMLockGuard lock(mutexBufferLoad_);
    NVContextScope scope(context_);
    for (int i = 0; i < sourceTotal_; ++i) {
        if (isPlaying(sources_[size_t(i)].alSourceId))
            return true;
    }
    return false;
}

// Walks the ring once from startIndex and takes the first unlocked slot; in a non-interruptible
// group the slot's source must also not be playing. startIndex then moves past the taken slot, so
// successive plays rotate. With total 3 and startIndex 2, the walk checks 2, 0, 1; taking 2 sets
// startIndex to 3, which wraps to 0 below.
int32_t ECSoundEngine::_getSourceIndexForSourceGroup(int32_t sourceGroupId)
{
    if (!validGroup(sourceGroupId))
        return int32_t(ECNoSource);
    SourceGroup& group = sourceGroups_[size_t(sourceGroupId)];
    if (group.total <= 0)
        return int32_t(ECNoSource);

    int32_t taken = -1;
    group.currentIndex = group.startIndex;
    do {
        int32_t status = group.statuses[size_t(group.currentIndex)];
        bool locked = status & 1;
        if (!locked && (!group.nonInterruptible || !isPlaying(sources_[size_t(status >> 1)].alSourceId))) {
            taken = group.currentIndex;
            group.startIndex = taken + 1;
            break;
        }
        group.currentIndex = (group.currentIndex + 1) % group.total;
    } while (group.currentIndex != group.startIndex);

    if (group.startIndex >= group.total)
        group.startIndex = 0;
    // Answers the source index held in the status, not the slot position.
    return taken < 0 ? int32_t(ECNoSource) : group.statuses[size_t(taken)] >> 1;
}

// ---- playing ----

ALuint ECSoundEngine::loadedBufferName(int32_t soundId) const
{
    // Answers 0 for an id out of range or a slot that is not Loaded; callers take 0 as no buffer.
    if (soundId < 0 || soundId >= bufferTotal_ || buffers_[size_t(soundId)].state != ECBufferLoaded)
        return 0;
    return buffers_[size_t(soundId)].alBufferId;
}

// Answers the OpenAL source name that plays, or ECPlayMuted or ECNoSource.
uint32_t ECSoundEngine::playSound(int32_t soundId, int32_t sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!enabled_ || !functioning_)
        return ECPlayMuted;
    bool refusedByOpenAL = false;
    uint32_t played = lockedPlay(soundId, sourceGroupId, pitch, pan, gain, loop, refusedByOpenAL);
    // Posted unlocked: an observer may call the engine again.
    if (refusedByOpenAL && !alcGetCurrentContext())
        NotificationCenter::defaultCenter()->post(kECN_BadAlContext);
    return played;
}

uint32_t ECSoundEngine::lockedPlay(int32_t soundId, int32_t sourceGroupId, float pitch, float pan, float gain, bool loop,
                                   bool& refusedByOpenAL)
{
    LMLockGuard lock(mutexBufferLoad_);
    ALuint buffer = loadedBufferName(soundId);
    if (buffer == 0)
        return ECPlayMuted;
    if (!validGroup(sourceGroupId))
        return ECNoSource;
    if (sourceGroups_[size_t(sourceGroupId)].enabledFlag)
        return ECPlayMuted;
    int32_t sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int32_t(ECNoSource))
        return ECNoSource;

    SourceInfo& info = sources_[size_t(sourceIndex)];
    ALuint source = info.alSourceId;
    alGetError();
    // A playing source is stopped before its buffer changes, since OpenAL refuses AL_BUFFER on a
    // playing source.
    if (isPlaying(source))
        alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the x coordinate of the source's position.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the settings are cleared, so only alSourcePlay's own failure sets
    // refusedByOpenAL.
    alGetError();
    deviceWillPlay();
    alSourcePlay(source);
    lastErrorCode_ = alGetError();
    refusedByOpenAL = lastErrorCode_ != AL_NO_ERROR;
    if (refusedByOpenAL)
        return ECNoSource;
    // unloadBufferLocked uses attachedBuffer to find and detach this source before it deletes the
    // buffer.
    info.attachedBuffer = buffer;
    return source;
}

LMRef<ECSoundSource> ECSoundEngine::soundSourceForSound(int32_t soundId, int32_t sourceGroupId)
{
    if (!functioning_)
        return nullptr;
    int32_t sourceIndex;
    {
        LMLockGuard lock(mutexBufferLoad_);
        if (soundId < 0 || soundId >= bufferTotal_)
            return nullptr;
        sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    }
    if (sourceIndex == int32_t(ECNoSource))
        return nullptr;
    auto source = LMRef<ECSoundSource>::adopt(new ECSoundSource(sources_[size_t(sourceIndex)].alSourceId, sourceIndex, *this));
    // Locking keeps the group's rotation from handing this source to playSound while the
    // ECSoundSource holds it; _soundSourcePreRelease unlocks it.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(*source, soundId))
        return nullptr;  // releasing it unlocks the slot
    // Settings left by earlier plays on this source are reset to neutral values.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return source;
}

bool ECSoundEngine::_soundSourceAttachToBuffer(ECSoundSource& source, int32_t soundId)
{
    LMLockGuard lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_)
        return false;
    ALuint buffer = buffers_[size_t(soundId)].alBufferId;
    if (isPlaying(source.sourceId_))
        alSourceStop(source.sourceId_);
    alGetError();
    // The slot's buffer name is attached whatever the slot's state; recordError decides whether
    // this succeeds.
    alSourcei(source.sourceId_, AL_BUFFER, ALint(buffer));
    if (!source.recordError())
        return false;
    sources_[source.sourceIndex_].attachedBuffer = buffer;
    source.soundId_ = soundId;
    return true;
}

void ECSoundEngine::_soundSourcePreRelease(ECSoundSource& source)
{
    _lockSource(int32_t(source.sourceIndex_), false);
}

void ECSoundEngine::stopSound(uint32_t sourceName)
{
    if (!functioning_)
        return;
    LMLockGuard lock(mutexBufferLoad_);
    alSourceStop(sourceName);
}

void ECSoundEngine::stopSourceGroup(int32_t group)
{
    if (!functioning_ || !validGroup(group))
        return;
    LMLockGuard lock(mutexBufferLoad_);
    for (int32_t status : sourceGroups_[size_t(group)].statuses)
        alSourceStop(sources_[size_t(status >> 1)].alSourceId);
}

void ECSoundEngine::stopAllSounds()
{
    LMLockGuard lock(mutexBufferLoad_);
    for (int i = 0; i < sourceTotal_; ++i)
        alSourceStop(sources_[size_t(i)].alSourceId);
}

// ---- the buffer table ----

bool ECSoundEngine::_resizeBuffers(int32_t increment)
{
    // Buffers are generated for slots from the old total up to newTotal - 1: 32 slots grown by 16
    // generate 32 to 47. bufferTotal_ changes only afterwards, since the range starts at the old
    // total.
    int32_t newTotal = bufferTotal_ + increment;
    buffers_.resize(size_t(newTotal));
    _generateBuffers(bufferTotal_, newTotal - 1);
    bufferTotal_ = newTotal;
    return true;
}

bool ECSoundEngine::loadBufferFromData(int32_t soundId, const void* data, int32_t format, int32_t size, int32_t freq)
{
    LMLockGuard lock(mutexBufferLoad_);
    if (soundId < 0 || !functioning_)
        return false;
    // The table grows in steps of kBufferIncrement until soundId fits. With 64 slots, a step of 32
    // and soundId 100, the increment becomes 64 and the table 128.
    if (soundId >= bufferTotal_) {
        int32_t increment = kBufferIncrement;
        while (bufferTotal_ + increment <= soundId)
            increment += kBufferIncrement;
        if (!_resizeBuffers(increment))
            return false;
    }
    BufferInfo& info = buffers_[size_t(soundId)];
    // A null block marks the slot Failed, so loadedBufferName answers 0 for it.
    if (!data) {
        info.state = ECBufferFailed;
        return false;
    }
    // A slot that is not Empty is unloaded first, which detaches its sources and gives it a fresh
    // buffer name.
    if (info.state != ECBufferEmpty && !unloadBufferLocked(soundId))
        return false;
    alGetError();
    alBufferData(info.alBufferId, format, data, size, freq);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.state = ECBufferFailed;
        return false;
    }
    info.format = format;
    info.size = size;
    info.frequency = freq;
    info.state = ECBufferLoaded;
    return true;
}

bool ECSoundEngine::unloadBuffer(int32_t soundId)
{
    LMLockGuard lock(mutexBufferLoad_);
    return unloadBufferLocked(soundId);
}

// The caller holds the lock. The buffer is deleted and generated again rather than cleared.
// Sources whose attachedBuffer matches are stopped and detached first so the delete is not
// refused; a source whose detach fails keeps its record.
bool ECSoundEngine::unloadBufferLocked(int32_t soundId)
{
    if (soundId < 0 || soundId >= bufferTotal_)
        return false;
    BufferInfo& info = buffers_[size_t(soundId)];
    for (int i = 0; i < sourceTotal_; ++i) {
        SourceInfo& source = sources_[size_t(i)];
        if (source.attachedBuffer != info.alBufferId)
            continue;
        alSourceStop(source.alSourceId);
        alGetError();
        alSourcei(source.alSourceId, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR)
            source.attachedBuffer = 0;
    }
    alGetError();
    alDeleteBuffers(1, &info.alBufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.state = ECBufferFailed;
        return false;
    }
    alGenBuffers(1, &info.alBufferId);
    lastErrorCode_ = alGetError();
    info.state = lastErrorCode_ == AL_NO_ERROR ? ECBufferEmpty : ECBufferFailed;
    info.format = info.size = info.frequency = 0;
    return info.state == ECBufferEmpty;
}

bool ECSoundEngine::validateBufferId(int32_t soundId) const
{
    LMLockGuard lock(mutexBufferLoad_);
    return loadedBufferName(soundId) != 0;
}

int32_t ECSoundEngine::bufferTotal() const
{
    LMLockGuard lock(mutexBufferLoad_);
    return bufferTotal_;
}

// Converts bytes per frame: mono8 1, mono16 and stereo8 2, stereo16 4. 88200 bytes of 16-bit
// stereo at 22050 Hz give 0.25 × 88200 / 22050 = 1 s. An unknown format gives 0.
float ECSoundEngine::bufferDurationInSeconds(int32_t soundId) const
{
    LMLockGuard lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_ || buffers_[size_t(soundId)].state != ECBufferLoaded)
        return -1.0f;
    const BufferInfo& info = buffers_[size_t(soundId)];
    float factor = 0.0f;
    switch (info.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: break;
    }
    return factor * float(info.size) / float(info.frequency);
}

int32_t ECSoundEngine::bufferSizeInBytes(int32_t soundId) const
{
    LMLockGuard lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_ || buffers_[size_t(soundId)].state != ECBufferLoaded)
        return -1;
    return buffers_[size_t(soundId)].size;
}

int32_t ECSoundEngine::bufferFrequencyInHertz(int32_t soundId) const
{
    LMLockGuard lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_ || buffers_[size_t(soundId)].state != ECBufferLoaded)
        return -1;
    return buffers_[size_t(soundId)].frequency;
}

// ---- files ----

bool ECSoundEngine::loadBuffer(int32_t soundId, const std::string& filePath)
{
    std::string path = ECUtilities::fullPathFromRelativePath(filePath);
    // An unresolved path fails without touching the table.
    if (path.empty())
        return false;
    const std::optional<ECSoundFileData> file = refusedFiles_.readUnlessRefused(
        path, [&](ECSoundFileFailure* failure) { return ECLoadSoundFileData(path, {}, failure); });
    // A file that is refused or unreadable goes in as a null block, which grows the table if
    // needed and marks the slot Failed.
    if (!file)
        return loadBufferFromData(soundId, nullptr, 0, 0, 0);
    // A file without samples loads as an empty buffer: only a null block marks the slot failed.
    static constexpr uint8_t kNoSamples = 0;
    return loadBufferFromData(soundId, file->data.empty() ? &kNoSamples : file->data.data(), file->format,
                              int32_t(file->data.size()), int32_t(file->frequency));
}

ECWorkerQueue& ECSoundEngine::workerQueue()
{
    // Created on the first asynchronous load; the destructor resets it before tearing down the
    // table.
    if (!workerQueue_)
        workerQueue_ = std::make_unique<ECWorkerQueue>();
    return *workerQueue_;
}

void ECSoundEngine::loadBuffersAsynchronously(std::vector<LMRef<ECBufferLoadRequest>> requests)
{
    // asynchLoadStart_ keeps starts in order. The loader is shared with the task, so it lives
    // until main returns.
    LMLockGuard lock(asynchLoadStart_);
    setAsynchLoadProgress(0.0f);
    auto loader = std::make_shared<ECAsynchBufferLoader>(std::move(requests), *this);
    workerQueue().addOperation([loader] { loader->main(); });
}

// ---- gain, mute, enable ----

float ECSoundEngine::masterGain() const
{
    // While muted the listener holds 0, so the saved gain is what is reported.
    if (mute_)
        return preMuteGain_;
    LMLockGuard lock(mutexBufferLoad_);
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void ECSoundEngine::setMasterGain(float gain)
{
    // While muted the gain is only saved, and unmuting applies it.
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    setListenerGain(gain);
}

void ECSoundEngine::setListenerGain(float gain)
{
    LMLockGuard lock(mutexBufferLoad_);
    alListenerf(AL_GAIN, gain);
}

void ECSoundEngine::setMute(bool mute)
{
    if (mute == mute_)
        return;
    if (mute) {
        // The gain is read before mute_ is set, since masterGain would otherwise answer the old
        // preMuteGain_.
        preMuteGain_ = masterGain();
        mute_ = true;
        setListenerGain(0.0f);
    } else {
        mute_ = false;
        setListenerGain(preMuteGain_);
    }
}

void ECSoundEngine::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Disabling stops every source; enabling again restarts nothing.
    if (!enabled)
        stopAllSounds();
}
