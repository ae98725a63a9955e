/*
 * Tests the SimpleAudioEngine singleton facade against the shared ECAudioManager and its sound
 * engine, using sound files the fixture writes with tone(). Each test fetches the facade through
 * sharedEngine() and drives effects, mute, enable, volumes or background music. It then checks
 * either the returned source ids, against the ECPlayMuted and ECNoSource markers, or the manager's
 * state directly. end() tears the singleton and the manager down, so a later sharedEngine() builds
 * both afresh. Sound that must really reach a device is checked through OpenAL source progress, or
 * through a wave-file backend in a child process.
 */
#include "AudioFixture.h"
#include "SourceProgress.h"

#include "app/ApplicationDriver.h"

#include "echora/ECSoundSource.h"
#include "foundation/Bundle.h"

#include <fstream>

namespace {

using SimpleAudioEngineTest = AudioFixture;

TEST_F(SimpleAudioEngineTest, EffectsLoadOnceAndPlay)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    std::string click = tone("click.wav", 0.2);
    // The first play loads the file into a buffer and answers the source it started on, so a real
    // id must differ from both failure markers.
    uint32_t first = audio->playEffect(click);
    EXPECT_NE(first, ECPlayMuted);
    EXPECT_NE(first, ECNoSource);
    // The same file with other play arguments reuses its buffer, so only the source changes.
    uint32_t second = audio->playEffect(click, 1.5f, -0.5f, 0.5f);
    EXPECT_NE(second, first) << "the next play takes the next source of group 0";
    LMRef<ECSoundSource> source = audio->soundSourceForFile(click);
    ASSERT_TRUE(source);
    // Id 0 because this is the first file loaded since the fixture started.
    EXPECT_EQ(source->soundId(), 0) << "the file kept its buffer";
    // Unloading frees buffer id 0, so the next preloaded file takes 0 again instead of 1.
    audio->unloadEffect(click);
    audio->preloadEffect(tone("other.wav", 0.1));
    EXPECT_EQ(audio->soundSourceForFile(files.path("other.wav"))->soundId(), 0) << "the freed id is reused";
}

TEST_F(SimpleAudioEngineTest, AMissingEffectAnswersTheMarkerAndIsTriedAgain)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    std::string later = files.path("later.wav");
    // A real sound file outside the bundle, named relative to the working folder.
    std::string outside = std::filesystem::relative(tone("outside.wav", 0.1)).string();
    // There are three misses: a bundle file not written yet, an existing file reached by a
    // relative path, and a name never written. Each answers ECPlayMuted, not ECNoSource.
    for (const std::string& path : {later, outside, std::string("nope.wav")})
        EXPECT_EQ(audio->playEffect(path), ECPlayMuted) << path;
    // The failed load leaves no cached source behind, which is what lets a later play read the
    // file again.
    EXPECT_EQ(audio->soundSourceForFile(later), nullptr);
    tone("later.wav", 0.1);
    uint32_t played = audio->playEffect(later);
    EXPECT_NE(played, ECPlayMuted) << "the file is read again once it exists";
    EXPECT_NE(played, ECNoSource);
}

// A refused effect is read and logged once: later plays answer at once, until the file changes.
TEST_F(SimpleAudioEngineTest, ARefusedEffectIsReadOnceUntilItChanges)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    // Three channels, so the effect loader refuses it.
    const std::string path = files.writeShorts("surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 22050, 100);
    {
        CaptureLog log;
        EXPECT_EQ(audio->playEffect(path), ECPlayMuted);
        EXPECT_EQ(audio->playEffect(path), ECPlayMuted);
        audio->preloadEffect(path);
        // Two plays and a preload give one log line: the refusal is remembered instead of the file
        // being read each time.
        EXPECT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    }
    tone("surround.wav", 0.1);  // put right: mono, and a new size
    // A real id compares below ECPlayMuted, so this shows the changed file was read anew and not
    // answered from the remembered refusal.
    EXPECT_LT(audio->playEffect(path), ECPlayMuted);
}

// A file without samples is an empty effect, not a failure: playing it takes a source.
TEST_F(SimpleAudioEngineTest, AnEffectWithoutSamplesStillPlays)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    // A length of 0 writes a file with no frames at all.
    EXPECT_LT(audio->playEffect(tone("silent.wav", 0)), ECPlayMuted);
}

TEST_F(SimpleAudioEngineTest, MuteAndEnableGoThroughTheManagerOnlyWhenChanged)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    ECAudioManager* manager = ECAudioManager::sharedManager();
    // The facade keeps its own mute flag and calls the manager only when that flag changes. With
    // the manager muted behind its back, setMute(false) on an unmuted facade leaves the manager
    // muted, and only a round trip through true reaches it.
    manager->setMute(true);
    audio->setMute(false);  // unchanged for the facade
    EXPECT_TRUE(manager->mute());
    audio->setMute(true);
    audio->setMute(false);
    EXPECT_FALSE(manager->mute());

    std::string click = tone("click.wav", 0.2);
    // Disabling reaches the manager's sound engine, and while disabled a play answers ECPlayMuted.
    audio->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_EQ(audio->playEffect(click), ECPlayMuted);
    audio->setEnabled(true);
    EXPECT_NE(audio->playEffect(click), ECPlayMuted);

    // Both volumes read back exactly what was set.
    audio->setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.25f);
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.5f);
}

TEST_F(SimpleAudioEngineTest, BackgroundMusicThroughTheFacade)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    std::string music = tone("music.wav", 3.0);
    audio->playBackgroundMusic(music);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Music played through the facade loops without end, which the manager's track reports as -1
    // loops.
    EXPECT_EQ(ECAudioManager::sharedManager()->backgroundMusic()->numberOfLoops(), -1);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, EndThenSharedEngineBuildsEverythingAgain)
{
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    std::string click = tone("click.wav", 0.2);
    audio->playEffect(click);
    audio->setMute(true);
    // end() ends the shared manager as well as the facade.
    SimpleAudioEngine::end();
    EXPECT_EQ(ECAudioManager::sharedManagerState(), ECManagerUninitialised);

    SimpleAudioEngine* again = SimpleAudioEngine::sharedEngine();
    // The mute set before end() is gone, both in the facade and in the engine.
    EXPECT_FALSE(again->mute()) << "a fresh instance";
    EXPECT_FALSE(ECAudioManager::sharedManager()->soundEngine()->mute()) << "with a fresh engine";
    EXPECT_TRUE(ECAudioManager::sharedManager()->soundEngine()->functioning());
    // The buffer manager was rebuilt, so the click loads again from its file.
    EXPECT_NE(again->playEffect(click), ECPlayMuted) << "and a fresh buffer manager that loads again";
}

TEST_F(SimpleAudioEngineTest, SecondInstanceIsRefused)
{
    SimpleAudioEngine::sharedEngine();
    struct Second : SimpleAudioEngine {};
    // Building a subclass runs the singleton's constructor again while sharedEngine() already
    // exists, which trips the singleton assertion.
    EXPECT_LM_ASSERT(Second(), "Attempted to allocate a second instance of a singleton.");
}

// The interface sounds come out of the speaker: played through the wave-file backend, the file
// it writes holds more than silence.
TEST_F(SimpleAudioEngineTest, InterfaceSoundsReallyPlay)
{
    for (const char* name : {"newscribble.wav", "SoftClick3.wav", "swipein.wav", "swipeout.wav"}) {
        // Each sound runs in a child, so the environment that points OpenAL Soft at its wave
        // driver, and the device it opens, never touch the parent. The child exits 0 only when the
        // effect got a source and the written file peaks above 0.05.
        ASSERT_EXIT(
            {
                std::string output = files.path("out.wav");
                std::string config = files.path("alsoft.conf");
                std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << output << "\n";
                setenv("ALSOFT_CONF", config.c_str(), 1);
                setenv("ALSOFT_DRIVERS", "wave", 1);
                bool played = SimpleAudioEngine::sharedEngine()->playEffect(name) < ECPlayMuted;
                wait(0.7);
                SimpleAudioEngine::end();  // closes the device, which completes the file
                SF_INFO info{};
                SNDFILE* written = sf_open(output.c_str(), SFM_READ, &info);
                std::vector<float> samples(size_t(info.frames * info.channels));
                sf_read_float(written, samples.data(), sf_count_t(samples.size()));
                sf_close(written);
                float peak = 0;
                for (float s : samples)
                    peak = std::max(peak, std::abs(s));
                std::_Exit(played && peak > 0.05f ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << name;
    }
}

// A device opened while the program is already in the background (the windowed program opens
// it on a worker) starts paused: a sound waits for the return.
TEST_F(SimpleAudioEngineTest, ADeviceOpenedInTheBackgroundWaitsForTheReturn)
{
    // The background state is entered before sharedEngine() opens the device, and runUntilIdle
    // lets any work posted to the main run loop finish before the play.
    ApplicationDriver::enterBackground();
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    RunLoop::main()->runUntilIdle();
    const uint32_t waiting = audio->playEffect(tone("click.wav", 0.2));
    EXPECT_LT(waiting, ECPlayMuted);
    // After 0.1 s the source has neither advanced nor stopped; only becoming active lets it play,
    // with the main loop pumped meanwhile.
    wait(0.1);
    EXPECT_FALSE(sourceHasPlayed(waiting));
    ApplicationDriver::becomeActive();
    EXPECT_TRUE(pumpMainUntil([&] { return sourceHasPlayed(waiting); }));
    // Puts the driver's state back so later tests start in the foreground.
    ApplicationDriver::reset();
}

}  // namespace
