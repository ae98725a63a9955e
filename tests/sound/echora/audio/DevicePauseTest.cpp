// The effects device sleeps while nothing plays: it pauses once a quiet spell has passed with no
// sound, wakes before the next sound starts, stays awake under effects and streamed music, and
// follows the background too. The quiet checks are called with the times they would see.
#include "AudioFixture.h"
#include "SourceProgress.h"

#include "app/ApplicationDriver.h"

#include "echora/ECSoundSource.h"

#include <utility>

namespace {

constexpr double kSpell = ECDevicePause::kQuietSpell;

class DevicePauseTest : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        audio = SimpleAudioEngine::sharedEngine();
        pause = ECAudioManager::sharedManager()->soundEngine()->devicePause();
        ASSERT_NE(pause, nullptr) << "tests need openal-soft's null backend";
        RunLoop::main()->runUntilIdle();  // the application's state at the device's opening
        start = RunLoop::main()->now();
    }
    void TearDown() override
    {
        ApplicationDriver::reset();
        AudioFixture::TearDown();
    }

    // Checks from `from` until a quiet spell later, as the main loop's timer does; answers
    // whether the device paused.
    bool pausedAfterASpellFrom(double from)
    {
        for (double at = from; at <= from + kSpell; at += ECDevicePause::kQuietCheckInterval)
            pause->checkQuiet(at);
        return pause->paused();
    }

    SimpleAudioEngine* audio = nullptr;
    ECDevicePause* pause = nullptr;
    double start = 0;
};

TEST_F(DevicePauseTest, AfterAQuietSpellTheDevicePausesAndTheNextSoundWakesItBeforeItStarts)
{
    const std::string click = tone("click.wav", 0.2);
    audio->preloadEffect(click);
    EXPECT_FALSE(pause->paused()) << "a device opens awake";
    pause->checkQuiet(start);
    pause->checkQuiet(start + kSpell - 0.01);
    EXPECT_FALSE(pause->paused()) << "not quite a spell";
    pause->checkQuiet(start + kSpell);
    EXPECT_TRUE(pause->paused());

    const uint32_t played = audio->playEffect(click);
    ASSERT_LT(played, ECPlayMuted);
    EXPECT_FALSE(pause->paused()) << "awake when the play returns, not a check later";
    EXPECT_TRUE(pumpMainUntil([&] { return sourceHasPlayed(played); }));
    EXPECT_FALSE(pausedAfterASpellFrom(start + 10)) << "a start clears the quiet seen before it";
}

TEST_F(DevicePauseTest, APlayingEffectKeepsItAwakeAndALockedSourceWakesIt)
{
    LMRef<ECSoundSource> hum = audio->soundSourceForFile(tone("hum.wav", 0.2));
    ASSERT_TRUE(hum);
    hum->setLooping(true);
    ASSERT_TRUE(hum->play());
    EXPECT_FALSE(pausedAfterASpellFrom(start));
    EXPECT_FALSE(pausedAfterASpellFrom(start + 10));
    hum->pause();
    EXPECT_TRUE(pausedAfterASpellFrom(start + 20)) << "a paused source makes no sound";
    ASSERT_TRUE(hum->play());
    EXPECT_FALSE(pause->paused());
    EXPECT_FALSE(pausedAfterASpellFrom(start + 30));
}

TEST_F(DevicePauseTest, PlayingMusicKeepsItAwakeAndItsStartWakesIt)
{
    const std::string music = tone("music.wav", 3.0);
    audio->preloadBackgroundMusic(music);
    ASSERT_TRUE(pausedAfterASpellFrom(start));
    audio->playBackgroundMusic(music, true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(pause->paused()) << "awake before the stream's first chunks play";
    EXPECT_FALSE(pausedAfterASpellFrom(start + 10));
    EXPECT_FALSE(pausedAfterASpellFrom(start + 20)) << "the stream's source is not one of the effects'";
    audio->pauseBackgroundMusic();
    EXPECT_TRUE(pausedAfterASpellFrom(start + 30));
}

// A sound that starts while a check looks at what plays (the look came before it) is not taken
// for quiet: the spell counts from a check after the start.
TEST_F(DevicePauseTest, ASoundStartedDuringACheckIsNotTakenForQuiet)
{
    bool startDuringLook = false;
    ECDevicePause::Watch startingSound = pause->watch([&] {
        if (std::exchange(startDuringLook, false))
            pause->willPlay();
        return false;
    });
    pause->checkQuiet(start);
    startDuringLook = true;
    pause->checkQuiet(start + kSpell);
    EXPECT_FALSE(pause->paused());
    pause->checkQuiet(start + 2 * kSpell);
    EXPECT_FALSE(pause->paused()) << "quiet only from this check, the first after the start";
    pause->checkQuiet(start + 3 * kSpell);
    EXPECT_TRUE(pause->paused());
}

// The table's rows: where the device stands when the application leaves, and whether a sound is
// asked for while it is away.
TEST_F(DevicePauseTest, BackFromTheBackgroundItWakesOnlyForASoundThatWaits)
{
    const std::string click = tone("click.wav", 0.3);
    audio->preloadEffect(click);
    struct Case {
        const char* name;
        bool quietBefore;
        bool soundMeanwhile;
        bool awakeOnReturn;
    };
    const Case cases[] = {
        {"awake, nothing asked", false, false, false},
        {"quiet, nothing asked", true, false, false},
        {"awake, a sound asked", false, true, true},
        {"quiet, a sound asked", true, true, true},
    };
    double at = start;
    for (const Case& c : cases) {
        audio->stopEffect(audio->playEffect(click));  // wakes it
        at += 10;
        if (c.quietBefore) {
            ASSERT_TRUE(pausedAfterASpellFrom(at)) << c.name;
        }
        ApplicationDriver::enterBackground();
        EXPECT_TRUE(pause->paused()) << c.name;
        uint32_t waiting = ECNoSource;
        if (c.soundMeanwhile) {
            waiting = audio->playEffect(click);
            ASSERT_LT(waiting, ECPlayMuted) << c.name;
            EXPECT_TRUE(pause->paused()) << c.name << ": a sound in the background waits";
        }
        ApplicationDriver::becomeActive();
        RunLoop::main()->runUntilIdle();
        EXPECT_EQ(!pause->paused(), c.awakeOnReturn) << c.name;
        if (c.soundMeanwhile) {
            EXPECT_TRUE(pumpMainUntil([&] { return sourceHasPlayed(waiting); })) << c.name;
            audio->stopEffect(waiting);
        }
    }
}

// Nothing calls the checks here: the main loop's timer does, on the loop's clock.
TEST_F(DevicePauseTest, LeftAloneAFreshDevicePausesAQuietSpellAfterItOpened)
{
    auto clock = std::make_shared<ManualClock>(start);
    LMRef<RunLoop> loop = RunLoop::main();
    loop->setClock(clock);
    loop->runUntil([&] { return pause->paused() || clock->now() > start + 10; });
    EXPECT_TRUE(pause->paused());
    EXPECT_GE(clock->now(), start + kSpell);
    EXPECT_LE(clock->now(), start + kSpell + 2 * ECDevicePause::kQuietCheckInterval);
}

}  // namespace
