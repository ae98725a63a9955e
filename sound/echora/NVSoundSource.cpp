/*
 * Builds one sound. initWithPosition stores the names; initBuffer then finds the bundle resource,
 * decodes it and fills an OpenAL buffer; initSource then makes a source bound to that buffer. If
 * either step fails, the factory answers null. Every OpenAL call runs inside an NVContextScope so
 * that it reaches the manager's own context. Playing reads the source's state, applies its gain
 * times the manager's master gain, and tells the device pause before starting. The destructor
 * stops the source, detaches and deletes the buffer, then deletes the source.
 */
#include "echora/NVSoundSource.h"

#include "echora/NVContextScope.h"
#include "echora/NVSoundData.h"
#include "echora/NVSoundListener.h"
#include "echora/NVSoundMgr.h"

#include "Log.h"
#include "foundation/Bundle.h"

namespace {

// Passed as AL_REFERENCE_DISTANCE to every source this file creates.
constexpr float kReferenceDistance = 20.0f;

// Where the original raised an exception: the creating call answers null instead.
bool raise(const char* name, const char* reason)
{
    lmLog("%s: %s", name, reason);
    return false;
}

// Answers false only for an Ogg file that fails to decode. WAV and unknown extensions always
// answer true; an unknown extension leaves `data` at its defaults, so an empty buffer is made.
bool decode(const std::string& path, const std::string& extension, NVAudioData& data)
{
    if (extension == "wav") {
        (void)MyGetOpenALAudioData(path, data);  // a refused file leaves an empty buffer
        return true;
    }
    if (extension != "ogg")
        return true;
    NVLoadFailure failure;  // logged with the file and the reason where it is found
    return NVDecodeOggFile(path, data, failure);
}

} // namespace

LMRef<NVSoundSource> NVSoundSource::sourceWithPosition(Point position, const std::string& file,
                                                       const std::string& extension, bool looped)
{
    return lmInit(new NVSoundSource, [&](NVSoundSource& s) { return s.initWithPosition(position, file, extension, looped); });
}

LMRef<NVSoundSource> NVSoundSource::sourceWithPosition(Point position, const std::string& file, bool looped)
{
    return sourceWithPosition(position, file, "wav", looped);
}

LMRef<NVSoundSource> NVSoundSource::sourceWithPosition(Point position, const std::string& file)
{
    return sourceWithPosition(position, file, "wav", false);
}

LMRef<NVSoundSource> NVSoundSource::sourceWithFile(const std::string& file, const std::string& extension, bool looped)
{
    return sourceWithPosition(PointZero, file, extension, looped);
}

LMRef<NVSoundSource> NVSoundSource::sourceWithFile(const std::string& file, bool looped)
{
    return sourceWithPosition(PointZero, file, "wav", looped);
}

LMRef<NVSoundSource> NVSoundSource::sourceWithFile(const std::string& file)
{
    return sourceWithPosition(PointZero, file, "wav", false);
}

bool NVSoundSource::initWithPosition(Point position, const std::string& file, const std::string& extension, bool looped)
{
    setFile(file);
    setExtension(extension);
    looped_ = looped;
    isPlaying_ = false;
    // Order matters. initSource attaches buffer_, so the buffer must exist first, and the position
    // is set only once a source exists to receive it.
    if (!initBuffer() || !initSource())
        return false;
    setPosition(position);
    orientation_ = 0;
    gain_ = 1.0f;
    return true;
}

bool NVSoundSource::initBuffer()
{
    const std::string path = Bundle::mainBundle().pathForResource(file(), extension());
    if (path.empty())
        return raise("NVSoundEngine:CouldNotFindfile",
                     ("Could not find file " + lmLoggablePath(file() + "." + extension())).c_str());
    NVAudioData data;
    if (!decode(path, extension(), data))
        return false;
    NVContextScope scope;
    // An error left pending by earlier calls in this context refuses the sound; reading it also
    // clears it before the buffer calls below.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lmLog("NVSoundEngine: Error loading sound: %x", error);
        return raise("NVSoundEngine:ErrorLoadingSound", "ErrorLoadingSound");
    }
    alGenBuffers(1, &buffer_);
    // An empty byte vector passes null with size 0, giving a buffer with no samples instead of a
    // pointer into an empty vector.
    alBufferData(buffer_, data.format, data.bytes.empty() ? nullptr : data.bytes.data(),
                 static_cast<ALsizei>(data.bytes.size()), data.rate);
    // A failure here is only logged, and the sound is still created.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        lmLog("NVSoundEngine: Error attaching audio to buffer: %x", error);
    return true;
}

bool NVSoundSource::initSource()
{
    NVContextScope scope;
    // Clears any pending error so that the check below reports only on these source calls.
    alGetError();
    alGenSources(1, &source_);
    // Looping reaches OpenAL only here, at creation; a later change to looped_ is not passed on to
    // the source.
    if (looped_)
        alSourcei(source_, AL_LOOPING, AL_TRUE);
    alSourcef(source_, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lmLog("NVSoundEngine: Error attaching buffer to source: %x", error);
        return raise("NVSoundEngine:AttachingToBuffer", "AttachingToBuffer");
    }
    // A device pause exists only together with the manager's context. The watch lets it ask
    // whether this source is playing, and resetting playingWatch_ ends that.
    if (ECDevicePause* pause = NVSoundMgr::devicePause())
        playingWatch_ = pause->watch([this] { return sourcePlaying(); });
    return true;
}

bool NVSoundSource::sourcePlaying() const
{
    NVContextScope scope;
    // Starts as stopped, so a query that fails leaves the answer false.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

NVSoundSource::~NVSoundSource()
{
    // The watch goes first so that the device pause no longer calls sourcePlaying on a source
    // being torn down.
    playingWatch_.reset();
    NVContextScope scope;
    if (source_) {
        stop();
        // The buffer is detached before it is deleted, because OpenAL refuses to delete a buffer
        // still attached to a source.
        alSourcei(source_, AL_BUFFER, 0);
    }
    if (buffer_) {
        alDeleteBuffers(1, &buffer_);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            lmLog("error deleting buffer: %x\n", error);
    }
    if (source_)
        alDeleteSources(1, &source_);
}

std::string NVSoundSource::file() const
{
    // Returns a copy taken under the lock, so the caller never holds a reference into the guarded
    // string.
    LMLockGuard lock(namesMutex_);
    return file_;
}

void NVSoundSource::setFile(const std::string& file)
{
    LMLockGuard lock(namesMutex_);
    file_ = file;
}

std::string NVSoundSource::extension() const
{
    LMLockGuard lock(namesMutex_);
    return extension_;
}

void NVSoundSource::setExtension(const std::string& extension)
{
    LMLockGuard lock(namesMutex_);
    extension_ = extension;
}

void NVSoundSource::setPosition(Point position)
{
    position_ = position;
    const NVALPosition al = nvOpenALPosition(position);
    NVContextScope scope;
    alSource3f(source_, AL_POSITION, al.x, al.y, al.z);
}

void NVSoundSource::setGain(float gain)
{
    gain_ = gain;
    NVContextScope scope;
    // Each call asks the shared manager, creating it if needed. Example: a master gain of 0.5 and
    // a gain of 0.8 give AL_GAIN 0.4.
    alSourcef(source_, AL_GAIN, NVSoundMgr::sharedSoundManager()->soundsMasterGain() * gain);
}

void NVSoundSource::setRolloff(float rolloff)
{
    NVContextScope scope;
    alSourcef(source_, AL_ROLLOFF_FACTOR, rolloff);
}

void NVSoundSource::setPitch(float pitch)
{
    NVContextScope scope;
    alSourcef(source_, AL_PITCH, pitch);
}

void NVSoundSource::playAtPosition(Point position, bool restart)
{
    // Point equality decides, so playing at the same point skips the OpenAL position call.
    if (position != position_)
        setPosition(position);
    NVContextScope scope;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // The state is read again after stop, so the play goes on only if the stop took effect.
    if (state == AL_PLAYING && restart) {
        stop();
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
    }
    // A sound still playing, because restart was false or the stop failed, is left as it is, and
    // isPlaying_ is not touched.
    if (state == AL_PLAYING)
        return;
    alGetError();
    // Reapplying the gain picks up any master gain change made since the last play.
    setGain(gain_);
    // The device pause hears of the play before alSourcePlay is called.
    if (ECDevicePause* pause = NVSoundMgr::devicePause())
        pause->willPlay();
    alSourcePlay(source_);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        lmLog("NVSoundEngine: Error starting source: %x", error);
    else
        isPlaying_ = true;
}

void NVSoundSource::playAtListenerPositionWithRestart(bool restart)
{
    const LMRef<NVSoundListener> listener = NVSoundMgr::sharedSoundManager()->listener();
    // Without a listener, the sound plays at its own position.
    playAtPosition(listener ? listener->position() : position_, restart);
}

void NVSoundSource::stop()
{
    NVContextScope scope;
    // isPlaying_ changes only when the stop raised no error.
    alGetError();
    alSourceStop(source_);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        lmLog("NVSoundEngine: Error stopping source: %x", error);
    else
        isPlaying_ = false;
}
