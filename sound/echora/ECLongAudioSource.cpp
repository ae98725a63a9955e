/*
 * Wraps one streaming player, made from a file path in the stream context given at creation.
 * Transport calls go straight to the player when there is one, and do nothing without it. Volume,
 * mute and loop count are kept here and handed to each player on load, so settings made before any
 * file still apply. While it holds a player, the source is that player's delegate and passes
 * finish and file-change events on to its own delegate.
 */
#include "echora/ECLongAudioSource.h"

#include "echora/ECUtilities.h"

LMRef<ECLongAudioSource> ECLongAudioSource::create(ECStreamContext* context)
{
    auto source = LMRef<ECLongAudioSource>::adopt(new ECLongAudioSource);
    source->context_ = LMRef<ECStreamContext>(context);
    return source;
}

ECLongAudioSource::~ECLongAudioSource()
{
    dropPlayer();
}

void ECLongAudioSource::dropPlayer()
{
    // Clearing the delegate first leaves a player still held elsewhere with no pointer back to
    // this source.
    if (audioSourcePlayer_)
        audioSourcePlayer_->setDelegate(nullptr);
    audioSourcePlayer_ = nullptr;
}

void ECLongAudioSource::load(const std::string& path)
{
    interruptedWhilePlaying_ = false;
    // state_ becomes 1 after the first load. Loading the path already loaded keeps the player and
    // only pauses and rewinds it, so the next play starts from 0.
    if (state_ == 1 && path == audioSourceFilePath_) {
        pause();
        rewind();
    } else {
        dropPlayer();
        audioSourceFilePath_ = path;
        std::string full = ECUtilities::fullPathFromRelativePath(path);
        audioSourcePlayer_ = full.empty() ? nullptr : ECStreamingPlayer::playerWithFile(full, context_.get());
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            if (delegate_)
                delegate_->ecAudioSourceFileDidChange(this);
        }
    }
    if (audioSourcePlayer_) {
        // Done on both branches, so reloading the same file also picks up the current mute, volume
        // and loop count.
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

void ECLongAudioSource::play()
{
    if (!enabled_)
        return;
    systemPaused_ = false;
    interruptedWhilePlaying_ = false;
    if (audioSourcePlayer_)
        audioSourcePlayer_->play();
}

void ECLongAudioSource::stop()
{
    interruptedWhilePlaying_ = false;
    if (audioSourcePlayer_)
        audioSourcePlayer_->stop();
}

void ECLongAudioSource::pause()
{
    interruptedWhilePlaying_ = false;
    if (audioSourcePlayer_)
        audioSourcePlayer_->pause();
}

void ECLongAudioSource::rewind()
{
    if (audioSourcePlayer_)
        audioSourcePlayer_->setCurrentTime(0);
}

void ECLongAudioSource::resume()
{
    interruptedWhilePlaying_ = false;
    if (audioSourcePlayer_)
        audioSourcePlayer_->play();
}

bool ECLongAudioSource::isPlaying() const
{
    // state_ stays 0 until the first load, so a source that was never loaded answers false.
    return state_ != 0 && audioSourcePlayer_ && audioSourcePlayer_->isPlaying();
}

void ECLongAudioSource::setVolume(float volume)
{
    volume_ = volume;
    if (audioSourcePlayer_ && !mute_)
        audioSourcePlayer_->setVolume(volume);
}

void ECLongAudioSource::setMute(bool mute)
{
    if (mute == mute_)
        return;
    // While muted, setVolume stores volume_ without applying it, so unmuting applies the last
    // volume set.
    if (audioSourcePlayer_)
        audioSourcePlayer_->setVolume(mute ? 0.0f : volume_);
    mute_ = mute;
}

void ECLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    if (!enabled) {
        // Disabling pauses and rewinds, so enabling again and then playing starts from the top;
        // enabling alone does not play.
        pause();
        rewind();
    }
    enabled_ = enabled;
}

void ECLongAudioSource::setNumberOfLoops(int64_t loops)
{
    if (audioSourcePlayer_)
        audioSourcePlayer_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

void ECLongAudioSource::audioPlayerDidFinishPlaying(ECStreamingPlayer*, bool)
{
    if (delegate_)
        delegate_->ecAudioSourceDidFinishPlaying(this);
}

void ECLongAudioSource::audioPlayerBeginInterruption(ECStreamingPlayer* player)
{
    // Only a player that is playing when the interruption begins is marked, so its end leaves a
    // player that was already paused as it was.
    if (!player || !player->isPlaying())
        return;
    player->pause();
    interruptedWhilePlaying_ = true;
}

void ECLongAudioSource::audioPlayerEndInterruption(ECStreamingPlayer* player, bool mayPlayBackgroundMusic)
{
    if (!player || !interruptedWhilePlaying_)
        return;
    interruptedWhilePlaying_ = false;
    // The flag is cleared before this check, so background music held back here is not played by a
    // later end of an interruption either.
    if (backgroundMusic_ && !mayPlayBackgroundMusic)
        return;
    player->play();
}
