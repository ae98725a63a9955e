/*
 * Drives a streaming player: the transport calls and the feeder thread share one mutex, and every
 * OpenAL call runs with the stream context current. A chunk goes from the decoder into a free
 * buffer, then onto the source's queue and into the queue_ ring with its start frame and pass, and
 * back to the free list once played. The ring lets the position be worked out from the source's
 * sample offset. Halting records that place, empties the queue and reseeks the decoder there, so
 * playing resumes from it; reaching the end posts a finish notice to the main run loop.
 */
#include "echora/ECStreamingPlayer.h"

#include "foundation/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace {

// How often the worker tops the queue up: well inside one chunk's playing time.
constexpr auto kFeedInterval = std::chrono::milliseconds(20);

}  // namespace

LMRef<ECStreamingPlayer> ECStreamingPlayer::playerWithFile(const std::string& path, ECStreamContext* context)
{
    if (!context)
        return nullptr;
    std::unique_ptr<ECStreamDecoder> decoder = ECStreamDecoder::open(path);
    if (!decoder)
        return nullptr;
    auto player = LMRef<ECStreamingPlayer>::adopt(new ECStreamingPlayer);
    {
        LMLockGuard lock(player->mutex_);
        // setFormat admits only one or two channels, so anything that is not mono is stereo.
        player->format_ = decoder->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        // The chunk holds kChunkFrames frames of interleaved samples: 8,192 int16 values for
        // stereo.
        player->chunk_.resize(size_t(kChunkFrames * decoder->channels()));
        player->decoder_ = std::move(decoder);
        player->context_ = LMRef<ECStreamContext>(context);
        // The link's lock is taken inside the player's lock, while the finish notice takes only
        // the link's lock.
        LMLockGuard linkLock(player->link_->mutex);
        player->link_->player = player.get();
    }
    // Unlocked: the probe takes the player's lock while the pause holds its own.
    player->playingWatch_ = context->devicePause().watch([raw = player.get()] { return raw->isPlaying(); });
    return player;
}

ECStreamingPlayer::~ECStreamingPlayer()
{
    // The watch goes first, since its probe holds a raw pointer to this player.
    playingWatch_.reset();
    {
        LMLockGuard lock(link_->mutex);
        // Once cleared, a finish notice still waiting on the main loop finds no player and does
        // nothing.
        link_->player = nullptr;
    }
    {
        LMLockGuard lock(mutex_);
        // quit_ is set under the lock before the worker is woken, so feed sees it, leaves its loop
        // and can be joined before the OpenAL objects are deleted.
        quit_ = true;
    }
    wake_.notify_one();
    if (feeder_.joinable())
        feeder_.join();
    // Without prepareToPlay or play, no source or buffer was ever made.
    if (!prepared_)
        return;
    ECStreamContext::Current current(*context_);
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    // Every buffer is either free or queued, so returning the queued ones lets one alDeleteBuffers
    // call free all kBufferCount of them.
    for (int i = 0; i < queued_; ++i)
        freeBuffers_[size_t(freeCount_++)] = queue_[size_t((queueHead_ + i) % kBufferCount)].buffer;
    alDeleteBuffers(freeCount_, freeBuffers_.data());
    // The context's error flag is shared, so any error left by teardown is cleared here.
    alGetError();
}

// ---- transport ----

bool ECStreamingPlayer::prepareToPlay()
{
    LMLockGuard lock(mutex_);
    return prepareLocked();
}

bool ECStreamingPlayer::prepareLocked()
{
    if (prepared_)
        return true;
    if (!generateLocked())
        return false;
    // All kBufferCount buffers start on the free stack.
    freeCount_ = kBufferCount;
    prepared_ = true;
    // The worker starts only once the source exists. It locks mutex_ first, so it waits until this
    // caller releases it.
    feeder_ = std::thread([this] { feed(); });
    return true;
}

// Makes the source and the buffers; leaves nothing made when either fails.
bool ECStreamingPlayer::generateLocked()
{
    ECStreamContext::Current current(*context_);
    // Clears any earlier error so the checks below see only these calls' errors.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alGenBuffers(kBufferCount, freeBuffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source_);
        return false;
    }
    // A volume set before preparing takes effect here.
    alSourcef(source_, AL_GAIN, volume_);
    return true;
}

bool ECStreamingPlayer::refillInContextLocked()
{
    ECStreamContext::Current current(*context_);
    return refillLocked();
}

bool ECStreamingPlayer::play()
{
    LMLockGuard lock(mutex_);
    if (!prepareLocked())
        return false;
    if (playing_)
        return true;
    context_->devicePause().willPlay();
    playing_ = true;
    // The first chunks go in now, so the music starts with the call rather than the worker's turn.
    if (!refillInContextLocked()) {
        // A file with nothing to play finishes at once: play still returns true, and the finish
        // notice is posted.
        finishLocked();
        return true;
    }
    // The worker takes over topping up from here.
    wake_.notify_one();
    return true;
}

void ECStreamingPlayer::pause()
{
    LMLockGuard lock(mutex_);
    haltLocked();
}

void ECStreamingPlayer::stop()
{
    pause();
}

bool ECStreamingPlayer::isPlaying() const
{
    LMLockGuard lock(mutex_);
    return playing_;
}

double ECStreamingPlayer::currentTime() const
{
    LMLockGuard lock(mutex_);
    // setFormat requires a rate of at least 1; for example, frame 88,200 at 44,100 Hz is 2.0
    // seconds.
    return double(placeLocked().frame) / decoder_->rate();
}

void ECStreamingPlayer::setCurrentTime(double seconds)
{
    LMLockGuard lock(mutex_);
    bool wasPlaying = playing_;
    // Halting empties the queue first, so no chunk decoded from the old place plays after the
    // move.
    haltLocked();
    // -1 s clamps to frame 0, and a time past the end clamps to the frame count.
    double frame = std::clamp(seconds * decoder_->rate(), 0.0, double(decoder_->frames()));
    moveToLocked(int64_t(frame), loopsPlayed_);
    if (wasPlaying) {
        // The worker's next refill queues chunks from the new frame.
        playing_ = true;
        wake_.notify_one();
    }
}

double ECStreamingPlayer::duration() const
{
    return double(decoder_->frames()) / decoder_->rate();
}

float ECStreamingPlayer::volume() const
{
    LMLockGuard lock(mutex_);
    return volume_;
}

void ECStreamingPlayer::setVolume(float volume)
{
    LMLockGuard lock(mutex_);
    volume_ = volume;
    if (prepared_) {
        ECStreamContext::Current current(*context_);
        alSourcef(source_, AL_GAIN, volume_);
    }
}

int64_t ECStreamingPlayer::numberOfLoops() const
{
    LMLockGuard lock(mutex_);
    return numberOfLoops_;
}

void ECStreamingPlayer::setNumberOfLoops(int64_t loops)
{
    LMLockGuard lock(mutex_);
    numberOfLoops_ = loops;
}

void ECStreamingPlayer::setDelegate(ECStreamingPlayerDelegate* delegate)
{
    LMLockGuard lock(link_->mutex);
    link_->delegate = delegate;
}

// ---- streaming, under mutex_ ----

bool ECStreamingPlayer::mayLoopAgain() const
{
    // Any negative count loops for ever. With a count of 2, the file may restart while
    // loopsPlayed_ is 0 or 1, so it plays three times.
    return numberOfLoops_ < 0 || loopsPlayed_ < numberOfLoops_;
}

void ECStreamingPlayer::unqueueProcessedLocked()
{
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && queued_ > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        const Queued& done = queue_[size_t(queueHead_)];
        // position_ moves to the end of each finished chunk, so while not playing it marks where
        // playing resumes.
        position_ = done.startFrame + done.frames;
        queueHead_ = (queueHead_ + 1) % kBufferCount;
        --queued_;
        freeBuffers_[size_t(freeCount_++)] = buffer;
    }
}

// Decodes one chunk into a free buffer and queues it; false when the file has nothing more.
bool ECStreamingPlayer::queueChunkLocked()
{
    int64_t got = decoder_->read(chunk_.data(), kChunkFrames);
    // An empty file, or one that ends where it starts, would loop without playing anything.
    if (got == 0 && decodeFrame_ > 0 && mayLoopAgain() && decoder_->seek(0)) {
        // When looping for ever, loopsPlayed_ stays at 0, so mayLoopAgain keeps holding.
        if (numberOfLoops_ >= 0)
            ++loopsPlayed_;
        decodeFrame_ = 0;
        got = decoder_->read(chunk_.data(), kChunkFrames);
    }
    if (got <= 0)
        return false;
    // Pops the top of the free stack; every caller checks freeCount_ > 0 first.
    ALuint buffer = freeBuffers_[size_t(--freeCount_)];
    // The size is in bytes: 4,096 stereo frames are 16,384 bytes.
    alBufferData(buffer, format_, chunk_.data(), ALsizei(got * decoder_->channels() * 2), decoder_->rate());
    alSourceQueueBuffers(source_, 1, &buffer);
    // The new entry goes just past the newest one in the ring: with queueHead_ 3 and 2 queued, it
    // lands in slot 1.
    queue_[size_t((queueHead_ + queued_) % kBufferCount)] = {buffer, decodeFrame_, got, loopsPlayed_};
    ++queued_;
    decodeFrame_ += got;
    return true;
}

// Tops the queue up and keeps the source playing; false once everything has been played.
bool ECStreamingPlayer::refillLocked()
{
    unqueueProcessedLocked();
    // decodedToEnd_ stops decoding after a read gives nothing, until moveToLocked clears it.
    while (freeCount_ > 0 && !decodedToEnd_)
        decodedToEnd_ = !queueChunkLocked();
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return true;
    // A stopped source with nothing queued means every chunk has played.
    if (queued_ == 0)
        return false;
    alSourcePlay(source_);  // the first start, or again after the queue ran dry
    return true;
}

ECStreamingPlayer::Place ECStreamingPlayer::placeLocked() const
{
    // While not playing, or with nothing queued, position_ already holds the place.
    if (!playing_ || queued_ == 0)
        return {position_, loopsPlayed_};
    ALint offset = 0;
    {
        ECStreamContext::Current current(*context_);
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    }
    // The offset counts from the oldest buffer still queued, processed ones included.
    int64_t remaining = offset;
    for (int i = 0; i < queued_; ++i) {
        const Queued& entry = queue_[size_t((queueHead_ + i) % kBufferCount)];
        if (remaining < entry.frames)
            return {entry.startFrame + remaining, entry.pass};
        remaining -= entry.frames;
    }
    // An offset past every queued chunk falls back to the end of the last one.
    const Queued& last = queue_[size_t((queueHead_ + queued_ - 1) % kBufferCount)];
    return {last.startFrame + last.frames, last.pass};
}

void ECStreamingPlayer::haltLocked()
{
    if (!playing_)
        return;
    // The place is read while the buffers are still queued, since it is counted from them.
    Place place = placeLocked();
    {
        ECStreamContext::Current current(*context_);
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);  // unqueues every buffer of the stopped source
        // Clears errors from stopping so they do not reach later checks on the shared context.
        alGetError();
    }
    for (; queued_ > 0; --queued_, queueHead_ = (queueHead_ + 1) % kBufferCount)
        freeBuffers_[size_t(freeCount_++)] = queue_[size_t(queueHead_)].buffer;
    playing_ = false;
    // Reseeks the decoder to the place and clears decodedToEnd_, so the next refill decodes from
    // where playing stopped.
    moveToLocked(place.frame, place.pass);
}

void ECStreamingPlayer::moveToLocked(int64_t frame, int64_t pass)
{
    position_ = frame;
    loopsPlayed_ = pass;
    decodeFrame_ = frame;
    decodedToEnd_ = false;
    decoder_->seek(frame);
}

void ECStreamingPlayer::finishLocked()
{
    playing_ = false;
    // Rewinds to frame 0 with the loop count reset, so the next play starts the file afresh.
    moveToLocked(0, 0);
    // The notice holds the shared link rather than the player, takes a reference only if the
    // player is still linked, and calls the delegate outside the link's lock.
    RunLoop::main()->post([link = link_] {
        LMRef<ECStreamingPlayer> player;
        ECStreamingPlayerDelegate* delegate = nullptr;
        {
            LMLockGuard lock(link->mutex);
            player = LMRef<ECStreamingPlayer>(link->player);
            delegate = link->delegate;
        }
        if (player && delegate)
            delegate->audioPlayerDidFinishPlaying(player.get(), true);
    });
}

void ECStreamingPlayer::feed()
{
    LMUniqueLock lock(mutex_);
    while (!quit_) {
        // While paused or not yet playing, the worker sleeps until play, setCurrentTime or the
        // destructor notifies it.
        if (!playing_) {
            lock.wait(wake_);
            continue;
        }
        // The timed wait releases mutex_ so transport calls can get in between refills, and a
        // notify cuts the 20 ms sleep short.
        if (!refillInContextLocked())
            finishLocked();
        else
            lock.waitUntil(wake_, std::chrono::steady_clock::now() + kFeedInterval);
    }
}
