/*
 * Tests the background channel that the shared manager hands out. It covers loading a file into
 * the channel's streaming player, how stop and play keep the position, loop counts, reloading a
 * path, unopenable paths, and how mute and volume reach the player. Position tests play in real
 * time with wait(). Completion tests run the main loop under a time limit so the listener's
 * callback can arrive. The fixture ends the shared objects after each test.
 */
#include "AudioFixture.h"

#include "echora/ECStreamingPlayer.h"
#include "HangLimit.h"

namespace {

class LongAudioSourceTest : public AudioFixture {
protected:
    // Fetched from the shared manager on every call, since the fixture ends the manager between
    // tests.
    ECLongAudioSource* music() { return ECAudioManager::sharedManager()->backgroundMusic(); }

    // Runs the main loop until `done`, or for at most `limit` seconds; answers the seconds it
    // took, or -1 on time-out.
    static double runMainLoopUntil(const std::function<bool()>& done, double limit)
    {
        auto start = std::chrono::steady_clock::now();
        LMRef<RunLoop> loop = RunLoop::main();
        // A one-shot timer stops the loop at the limit, which makes runUntil return false; the
        // lambda keeps a raw pointer while `loop` holds the reference for the call.
        LMRef<Timer> deadline = loop->scheduleTimer(limit, false, [loop = loop.get()](Timer&) { loop->stop(); });
        bool finished = loop->runUntil(done);
        // Invalidated so a deadline left over after a fast finish cannot stop a later run of the
        // main loop.
        deadline->invalidate();
        // A completion after 0.31 s answers about 0.31; a time-out answers -1.0, however long the
        // run took.
        return finished ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
    }
};

// Counts the background channel's completions through the manager's listener.
class Listener : public LMObject {
public:
    static LMRef<Listener> create() { return LMRef<Listener>::adopt(new Listener); }
    void finished() { ++count; }
    int count = 0;
};

TEST_F(LongAudioSourceTest, StopKeepsThePositionAndPlayGoesOnFromIt)
{
    ECLongAudioSource* channel = music();
    channel->load(tone("long.wav", 5.0));
    ASSERT_NE(channel->audioSourcePlayer(), nullptr);
    EXPECT_NEAR(channel->audioSourcePlayer()->duration(), 5.0, 1e-9);
    channel->play();
    // 0.3 s of real playback; the bounds that follow leave room for scheduling slack on either
    // side.
    wait(0.3);
    channel->stop();
    EXPECT_FALSE(channel->isPlaying());
    double stoppedAt = channel->audioSourcePlayer()->currentTime();
    EXPECT_GT(stoppedAt, 0.05);
    EXPECT_LT(stoppedAt, 2.0);
    wait(0.2);
    EXPECT_EQ(channel->audioSourcePlayer()->currentTime(), stoppedAt) << "a stopped source stands still";

    channel->play();
    wait(0.2);
    double later = channel->audioSourcePlayer()->currentTime();
    EXPECT_GT(later, stoppedAt) << "playing goes on from where it stopped, not from the start";
    channel->rewind();
    EXPECT_LT(channel->audioSourcePlayer()->currentTime(), later);
    EXPECT_TRUE(channel->isPlaying()) << "rewinding a playing source keeps it playing";
}

TEST_F(LongAudioSourceTest, AShortFileLoopsTheGivenNumberOfTimes)
{
    LMRef<Listener> listener = Listener::create();
    // The completion arrives through the main loop, which is why the test runs that loop instead
    // of sleeping.
    ECAudioManager::sharedManager()->setBackgroundMusicCompletionListener(listener.get(),
                                                                          LM_SELECTOR(Listener, finished));
    ECLongAudioSource* channel = music();
    channel->load(tone("short.wav", 0.1));
    channel->setNumberOfLoops(2);  // three times through
    channel->play();
    // kHangLimit bounds the run so a missing completion fails instead of hanging; three passes of
    // 0.1 s need 0.3 s, and the check allows 0.25 for timing slack.
    double took = runMainLoopUntil([&] { return listener->count > 0; }, kHangLimit.count());
    ASSERT_GE(took, 0.0) << "the completion never came";
    EXPECT_GE(took, 0.25) << "three passes of 0.1 s";
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(channel->audioSourcePlayer()->currentTime(), 0.0) << "a finished player is back at the start";
}

TEST_F(LongAudioSourceTest, LoopingForEverKeepsPlaying)
{
    ECLongAudioSource* channel = music();
    channel->load(tone("short.wav", 0.05));
    // -1 loops without end: after 0.4 s, eight passes of 0.05 s, the channel still plays and the
    // position lies within one pass.
    channel->setNumberOfLoops(-1);
    channel->play();
    wait(0.4);
    EXPECT_TRUE(channel->isPlaying());
    double t = channel->audioSourcePlayer()->currentTime();
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 0.05);
}

TEST_F(LongAudioSourceTest, LoadingTheSamePathRewindsInsteadOfReopening)
{
    ECLongAudioSource* channel = music();
    std::string path = tone("long.wav", 5.0);
    channel->load(path);
    // Kept to compare player identity after the same path is loaded again.
    ECStreamingPlayer* first = channel->audioSourcePlayer();
    channel->play();
    wait(0.2);
    // Same path: the existing player is kept, stopped and put back at 0, not reopened.
    channel->load(path);
    EXPECT_EQ(channel->audioSourcePlayer(), first);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(first->currentTime(), 0.0);
    channel->load(tone("other.wav", 1.0));
    EXPECT_NEAR(channel->audioSourcePlayer()->duration(), 1.0, 1e-9) << "another path gets a new player";
}

TEST_F(LongAudioSourceTest, AFileThatCannotBeOpenedLeavesTheChannelSilent)
{
    ECLongAudioSource* channel = music();
    // A missing file, a file with an Ogg capture pattern but no valid stream after it, and two
    // relative paths that climb upward; each must leave no player, state 1, and a play that does
    // nothing.
    const std::string bad[] = {files.path("missing.wav"), files.writeBytes("junk.ogg", {'O', 'g', 'g', 'S', 1, 2}),
                               "../../etc/passwd", "nowhere/../../x.wav"};
    for (const std::string& path : bad) {
        channel->load(path);
        EXPECT_EQ(channel->audioSourcePlayer(), nullptr) << path;
        EXPECT_EQ(channel->state(), 1);
        channel->play();
        EXPECT_FALSE(channel->isPlaying());
    }
}

TEST_F(LongAudioSourceTest, MuteAndVolumeReachThePlayerButNotTheEngine)
{
    ECAudioManager* manager = ECAudioManager::sharedManager();
    ECLongAudioSource* channel = music();
    channel->load(tone("long.wav", 2.0));
    // Set before mute so the unmute shows which volume returns: the last one set, 0.8, even though
    // it was set while muted.
    channel->setVolume(0.5f);
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.5f);
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_EQ(channel->audioSourcePlayer()->volume(), 0.0f);
    channel->setVolume(0.8f);
    EXPECT_EQ(channel->audioSourcePlayer()->volume(), 0.0f) << "a muted channel keeps the volume for later";
    manager->setMute(false);
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.8f);

    // The master gain belongs to the effects engine, so the music player's volume stays at 0.8.
    manager->soundEngine()->setMasterGain(0.1f);
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.8f) << "the effects' master gain is not music's";
}

}  // namespace
