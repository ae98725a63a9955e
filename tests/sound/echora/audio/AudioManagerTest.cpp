/*
 * Tests the shared audio manager against the fixture's fake session. Each test fetches or
 * configures the manager, then drives it with application notifications on the default centre or
 * with interruption calls on the session or the manager. It then checks the session's category and
 * activity, the current OpenAL context and whether background music plays. The manager is
 * process-wide, so row loops call ECAudioManager::end() after each pass, and tests that need an
 * unconfigured manager or a changed environment run in a child process under ASSERT_EXIT.
 */
#include "AudioFixture.h"

#include "app/Application.h"

namespace {

// Adds a helper that starts looping background music under a chosen resign behaviour, and a
// one-line poster for application notifications.
class AudioManagerTest : public AudioFixture {
protected:
    // The background channel playing a long file.
    ECAudioManager* playingMusic(int32_t behavior)
    {
        ECAudioManager* manager = ECAudioManager::sharedManager();
        manager->setResignBehavior(behavior, true);
        // Five seconds and looped, so the music cannot end on its own while a test is still
        // checking it.
        manager->playBackgroundMusic(tone("music.wav", 5.0), true);
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a failure here is reported and the caller carries on.
        EXPECT_TRUE(manager->isBackgroundMusicPlaying());
        return manager;
    }
    static void post(const char* name) { NotificationCenter::defaultCenter()->post(name); }
};

TEST_F(AudioManagerTest, ModesPickTheCategoryAndWhetherMusicPlays)
{
    struct Row {
        int32_t mode;
        bool otherAudio;
        const char* category;
        bool music;
    };
    // Each row gives a mode, whether the fake reports other audio, the category expected on the
    // session and whether music may play; for ECModeEffectsPlusMusicIfNoOtherAudio the otherAudio
    // flag alone flips SoloAmbient to Ambient and turns music off.
    const Row rows[] = {
        {ECModeEffectsOnly, false, AVAudioSessionCategoryAmbient, false},
        {ECModeEffectsPlusMusic, true, AVAudioSessionCategorySoloAmbient, true},
        {ECModeEffectsPlusMusicIfNoOtherAudio, false, AVAudioSessionCategorySoloAmbient, true},
        {ECModeEffectsPlusMusicIfNoOtherAudio, true, AVAudioSessionCategoryAmbient, false},
        {ECModeMediaPlayback, true, AVAudioSessionCategoryPlayback, true},
        {ECModePlayAndRecord, false, AVAudioSessionCategoryPlayAndRecord, true},
        {9, true, AVAudioSessionCategoryAmbient, false},  // any other mode is mode 2
    };
    for (const Row& row : rows) {
        // Set before configure, because the category and willPlayBackgroundMusic checked right
        // after it depend on what the session reports at creation.
        session->otherAudio = row.otherAudio;
        ECAudioManager::configure(row.mode);
        ECAudioManager* manager = ECAudioManager::sharedManager();
        EXPECT_EQ(session->category(), row.category) << "mode " << row.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), row.music) << "mode " << row.mode;
        EXPECT_FALSE(session->isActive()) << "creation does not activate the session";
        // In a no-music mode the file is still loaded, as the next check shows, but playing leaves
        // it stopped.
        manager->playBackgroundMusic(tone("music.wav", 2.0), false);
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), row.music) << "mode " << row.mode;
        EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr) << "loaded either way";
        // Ends the manager so the next row's configure builds a fresh one in its own mode.
        ECAudioManager::end();
    }
}

// A plain TEST instead of the fixture, whose SetUp would configure mode 2 itself and hide the
// default; std::_Exit skips destructors and exit handlers, so the child's exit code alone carries
// the verdict.
TEST(AudioManagerDefaultModeTest, WithoutConfigurationTheManagerStartsInMode2)
{
    // In a child process: the configured mode is process-wide.
    ASSERT_EXIT(
        {
            ECAudioManager* manager = ECAudioManager::sharedManager();
            bool mode2 = manager->mode() == ECModeEffectsPlusMusicIfNoOtherAudio && manager->willPlayBackgroundMusic();
            ECAudioManager::end();
            std::_Exit(mode2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioManagerTest, ResignBehavioursOnResignAndActivation)
{
    struct Row {
        int32_t behavior;
        bool playingWhileResigned;
        bool playingAfterActivation;
    };
    const Row rows[] = {
        {ECResignDoNothing, true, true},
        {ECResignStopAndResume, false, true},
        {ECResignStopAll, false, false},
    };
    for (const Row& row : rows) {
        ECAudioManager* manager = playingMusic(row.behavior);
        // Channel 1 is loaded but never played, to check that resign and activation leave an idle
        // channel stopped and unmarked.
        ECLongAudioSource* idle = manager->audioSourceForChannel(1);
        idle->load(tone("idle.wav", 5.0));
        // Lets playback advance so the position recorded after the resign is past the start.
        wait(0.15);
        post(kApplicationWillResignActiveNotification);
        EXPECT_EQ(session->category(), AVAudioSessionCategoryAmbient);
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), row.playingWhileResigned) << "behaviour " << row.behavior;
        // Taken after the resign; the GE check after activation shows music resumed from here, not
        // from zero.
        double stoppedAt = manager->backgroundMusic()->audioSourcePlayer()->currentTime();
        // Only stop-and-resume marks a system pause; its stored location must equal the player's
        // position, and the idle channel must not be marked.
        if (row.behavior == ECResignStopAndResume) {
            EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
            EXPECT_EQ(manager->backgroundMusic()->systemPauseLocation(), stoppedAt);
            EXPECT_FALSE(idle->systemPaused());
        }
        post(kApplicationDidBecomeActiveNotification);
        EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);
        EXPECT_EQ(manager->isBackgroundMusicPlaying(), row.playingAfterActivation) << "behaviour " << row.behavior;
        EXPECT_GE(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), stoppedAt)
            << "resumed where it stopped, not from the start";
        EXPECT_FALSE(idle->isPlaying()) << "a channel that was not playing stays stopped";
        ECAudioManager::end();
    }
}

TEST_F(AudioManagerTest, TerminationStopsMusic)
{
    ECAudioManager* manager = playingMusic(ECResignDoNothing);
    post(kApplicationWillTerminateNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// Only an end carrying kECAudioSessionShouldResume restores the session, the context and the
// music; an end with 0 leaves all three off.
TEST_F(AudioManagerTest, AnInterruptionPausesMusicUntilItsEnd)
{
    ECAudioManager* manager = playingMusic(ECResignDoNothing);
    // Activated first so the test can see the interruption deactivate the session.
    manager->audioSessionSetActive(true);
    session->beginInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "music does not play on through an interruption";
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(manager->soundEngine()->playSound(0, 0, 1, 0, 1, false), ECPlayMuted);

    session->endInterruption(0);
    EXPECT_FALSE(session->isActive()) << "an end without the resume flag leaves the session alone";
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    session->endInterruption(kECAudioSessionShouldResume);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// With no context, the first effect play returns ECNoSource yet ends the interruption, so music
// and context come back and the same effect then gets a source.
TEST_F(AudioManagerTest, AnEffectPlayedWithoutAContextEndsTheInterruption)
{
    ECAudioManager* manager = playingMusic(ECResignDoNothing);
    std::string click = tone("click.wav", 0.1);
    SimpleAudioEngine::sharedEngine()->preloadEffect(click);
    manager->beginInterruption();
    EXPECT_EQ(SimpleAudioEngine::sharedEngine()->playEffect(click), ECNoSource);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_NE(SimpleAudioEngine::sharedEngine()->playEffect(click), ECNoSource);
}

// Music stopped by the caller during an interruption must not be restarted when the interruption
// ends.
TEST_F(AudioManagerTest, MusicStoppedDuringAnInterruptionStaysStopped)
{
    ECAudioManager* manager = playingMusic(ECResignDoNothing);
    manager->beginInterruption();
    manager->stopBackgroundMusic();
    manager->endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// Three refusals cost three half-second waits, 1.5 s, and the fourth try succeeds; with 100
// refusals ten tries give 5.0 s of waits, then the session stays inactive and music paused while
// the effects context is still restored.
TEST_F(AudioManagerTest, ARefusedActivationIsRetriedThenLeavesMusicPaused)
{
    ECAudioManager* manager = playingMusic(ECResignDoNothing);
    manager->beginInterruption();
    session->refusedActivations = 3;
    manager->endInterruption();
    EXPECT_DOUBLE_EQ(session->waited, 1.5);
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->beginInterruption();
    // Reset because the fake's waitBeforeRetry adds to the total across every end.
    session->waited = 0;
    session->refusedActivations = 100;
    manager->endInterruption();
    EXPECT_DOUBLE_EQ(session->waited, 5.0) << "ten more tries, half a second apart";
    EXPECT_FALSE(session->isActive());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "without the session, music stays paused and says so";
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext()) << "effects get their context back";
}

// Activation arrives mid-interruption, so the resumed music must wait for endInterruption.
TEST_F(AudioManagerTest, ActivationDuringAnInterruptionWaitsForItsEnd)
{
    ECAudioManager* manager = playingMusic(ECResignStopAndResume);
    post(kApplicationWillResignActiveNotification);
    manager->beginInterruption();
    post(kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->endInterruption();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Mute reaches the effects engine and both channels, and while muted neither playBackgroundMusic
// nor resumeBackgroundMusic starts music; channel 2 does not exist and yields nullptr.
TEST_F(AudioManagerTest, MutedMusicDoesNotStartUntilUnmuted)
{
    ECAudioManager* manager = ECAudioManager::sharedManager();
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    manager->playBackgroundMusic(tone("music.wav", 2.0), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setMute(false);
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
}

// Counts kECN_AudioManagerInitialised posts to show that overlapping asynchronous starts
// initialise once, in the first call's mode.
TEST_F(AudioManagerTest, AsynchronousCreationHappensOnceAndIsAnnounced)
{
    int announced = 0;
    ObserverToken observer = NotificationCenter::defaultCenter()->addObserver(
        kECN_AudioManagerInitialised, nullptr, [&announced](const Notification&) { ++announced; });
    ECAudioManager::initAsynchronously(ECModeEffectsOnly);
    ECAudioManager::initAsynchronously(ECModeMediaPlayback);  // does nothing while the first runs
    ECAudioManager* manager = ECAudioManager::sharedManager();
    EXPECT_EQ(ECAudioManager::sharedManagerState(), ECManagerInitialised);
    EXPECT_EQ(manager->mode(), ECModeEffectsOnly);
    ECAudioManager::end();  // joins the initialiser
    // Counted after end has joined the initialiser; a count of 2 would mean the second call also
    // ran.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(ECAudioManager::sharedManagerState(), ECManagerUninitialised);
}

// Runs in a child because setenv changes the process environment from which OpenAL Soft picks its
// driver. With no device the engine reports not functioning, music stays off, effects return
// ECPlayMuted, and exactly one log line names the missing device.
TEST_F(AudioManagerTest, WithoutADeviceTheManagerCarriesOnSilently)
{
    ASSERT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            CaptureLog log;
            ECAudioManager* manager = ECAudioManager::sharedManager();
            manager->playBackgroundMusic(tone("music.wav", 1.0), true);
            bool silent = !manager->soundEngine()->functioning() && !manager->isBackgroundMusicPlaying() &&
                          SimpleAudioEngine::sharedEngine()->playEffect(tone("fx.wav", 0.1)) == ECPlayMuted;
            ECAudioManager::end();
            std::_Exit(silent && log.lines().size() == 1 && log.contains("no audio device") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
