/*
 * Tests the sound manager singleton with a live OpenAL device: sounds kept, played and stopped by
 * name, load failures, the uploaded buffer formats, positions mapped through the device
 * orientation, restarts, background play, device pausing, master gain, and the listener. Each
 * fixture takes the shared manager and purges it and the shared director afterwards, so every test
 * starts fresh. Other tests check that the manager plays in its own OpenAL context beside the
 * effects engine, leaves that engine's context current, and at exit ends only its own context.
 */
#include "echora/ECSoundEngine.h"
#include "echora/NVSoundMgr.h"

#include "OggFixture.h"
#include "SoundFixtures.h"
#include "TestSupport.h"
#include "../audio/SourceProgress.h"

#include "app/ApplicationDriver.h"
#include "foundation/RunLoop.h"

#include "director/LMDirector.h"

#include <AL/alc.h>

#include <chrono>
#include <thread>

namespace {

class NVSoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taking the shared manager creates it when needed, and with it the context the check
        // below needs.
        manager_ = NVSoundMgr::sharedSoundManager().get();
        ASSERT_NE(alcGetCurrentContext(), nullptr) << "no OpenAL device";
    }
    void TearDown() override
    {
        // The manager is purged before the director, whose orientation the position tests change.
        NVSoundMgr::purgeSharedSoundManager();
        LMDirector::purgeSharedDirector();
    }

    // A 16-bit mono WAV of `seconds` in the resource folder.
    void addWav(const std::string& name, double seconds = 0.1)
    {
        // Frames are 8000 × seconds at 8000 Hz, so the default 0.1 s writes 800 frames.
        ASSERT_TRUE(writeSoundFile(folder_.file(name + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                   static_cast<int>(8000 * seconds), 8000));
    }

    static ALint bufferProperty(const NVSoundSource* sound, ALenum property)
    {
        // -1 stays when the query fails, so a missing buffer cannot pass for a real property.
        ALint value = -1;
        alGetBufferi(sound->buffer(), property, &value);
        return value;
    }
    static NVALPosition alPosition(const NVSoundSource* sound)
    {
        NVALPosition p;
        alGetSource3f(sound->source(), AL_POSITION, &p.x, &p.y, &p.z);
        return p;
    }
    static ALint state(const NVSoundSource* sound)
    {
        ALint value = 0;
        alGetSourcei(sound->source(), AL_SOURCE_STATE, &value);
        return value;
    }

    ResourceFolder folder_;
    NVSoundMgr* manager_ = nullptr;
};

TEST_F(NVSoundMgrTest, SoundsAreKeptPlayedAndStoppedByName)
{
    addWav("boom");
    NVSoundSource* boom = manager_->addSound("boom", PointZero, false);
    ASSERT_NE(boom, nullptr);
    // A name with no extension finds the WAV; the same name with "ogg" finds nothing.
    EXPECT_EQ(manager_->sound("boom", "wav"), boom);
    EXPECT_EQ(manager_->sound("boom"), boom);
    EXPECT_EQ(manager_->sound("boom", "ogg"), nullptr);

    EXPECT_TRUE(manager_->play("boom"));
    EXPECT_TRUE(boom->isPlaying());
    EXPECT_TRUE(manager_->stop("boom"));
    EXPECT_FALSE(boom->isPlaying());
    EXPECT_FALSE(manager_->play("never"));
    EXPECT_FALSE(manager_->stop("never"));

    // Adding the same name again replaces the kept sound, which now loops.
    NVSoundSource* again = manager_->addSound("boom", PointMake(5, 5), true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(manager_->sound("boom"), again);
    EXPECT_TRUE(again->looped());
}

TEST_F(NVSoundMgrTest, LoadFailuresAnswerNullAndKeepTheEarlierSound)
{
    addWav("boom");
    NVSoundSource* boom = manager_->addSound("boom", PointZero, false);
    ASSERT_TRUE(writeSoundFile(folder_.file("boom.ogg"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100, 8000));
    {
        CaptureLog log;
        EXPECT_EQ(manager_->addSound("absent", PointZero, false), nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"NVSoundEngine:CouldNotFindfile: Could not find file absent.wav"});
    }
    CaptureLog log;
    // The file has the .ogg name but WAV data, so the Ogg decoder refuses it and the earlier
    // "boom" is kept.
    EXPECT_EQ(manager_->addSound("boom", "ogg", PointZero, false), nullptr);
    // One line, naming the file.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"NVSoundEngine:InvalidOggFormat: cannot load the sound " +
                                                    folder_.file("boom.ogg") + ": not an Ogg Vorbis stream"});
    EXPECT_EQ(manager_->sound("boom"), boom);
}

TEST_F(NVSoundMgrTest, UploadedFormats)
{
    ASSERT_TRUE(writeOggFixture(folder_.file("mono.ogg"), 1, 22050, 0.5));
    ASSERT_TRUE(writeSoundFile(folder_.file("byte.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 800, 11025));
    struct Case { const char* name; const char* extension; ALint bits; ALint channels; ALint rate; };
    // The Ogg decoder always uploads 16-bit samples; the 8-bit WAV is uploaded at 8 bits.
    for (const Case c : {Case{"mono", "ogg", 16, 1, 22050}, Case{"byte", "wav", 8, 1, 11025}}) {
        SCOPED_TRACE(c.name);
        NVSoundSource* sound = manager_->addSound(c.name, c.extension, PointZero, false);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(bufferProperty(sound, AL_BITS), c.bits);
        EXPECT_EQ(bufferProperty(sound, AL_CHANNELS), c.channels);
        EXPECT_EQ(bufferProperty(sound, AL_FREQUENCY), c.rate);
        EXPECT_GT(bufferProperty(sound, AL_SIZE), 0);
    }
}

TEST_F(NVSoundMgrTest, PositionsFollowTheDeviceOrientation)
{
    addWav("boom");
    NVSoundSource* boom = manager_->addSound("boom", PointMake(30, 40), false);
    ASSERT_NE(boom, nullptr);
    NVALPosition p = alPosition(boom);
    EXPECT_FLOAT_EQ(p.x, 30);
    EXPECT_FLOAT_EQ(p.y, 40);

    // In landscape left on a 480 × 320 screen, AL x is screen x − 240 and AL y is 160 − screen y:
    // (0, 0) gives (−240, 160) and (480, 320) gives (240, −160); the position read back stays in
    // screen terms.
    LMDirector::sharedDirector()->setDeviceOrientation(kLMDeviceOrientationLandscapeLeft);
    struct Case { Point screen; NVALPosition al; };
    for (const Case c : {Case{{240, 160}, {0, 0, 0}}, Case{{0, 0}, {-240, 160, 0}}, Case{{480, 320}, {240, -160, 0}}}) {
        boom->setPosition(c.screen);
        p = alPosition(boom);
        EXPECT_FLOAT_EQ(p.x, c.al.x);
        EXPECT_FLOAT_EQ(p.y, c.al.y);
        EXPECT_FLOAT_EQ(p.z, 0);
        EXPECT_EQ(boom->position(), c.screen);
    }

    manager_->listener()->setPosition(PointZero);
    ALfloat x = 1, y = 1, z = 1;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    // The listener goes through the same mapping, so screen (0, 0) puts it at (−240, 160).
    EXPECT_FLOAT_EQ(x, -240);
    EXPECT_FLOAT_EQ(y, 160);
}

TEST_F(NVSoundMgrTest, ThePlayingSoundIsOnlyRestartedWhenAsked)
{
    addWav("hum", 4.0);
    NVSoundSource* hum = manager_->addSound("hum", PointZero, true);
    ASSERT_NE(hum, nullptr);
    hum->play();
    ASSERT_EQ(state(hum), AL_PLAYING);
    alSourcef(hum->source(), AL_SEC_OFFSET, 2.0f);
    const auto offset = [&] {
        ALfloat seconds = 0;
        alGetSourcef(hum->source(), AL_SEC_OFFSET, &seconds);
        return seconds;
    };

    // A play on a sound already playing keeps its 2 s offset; only playWithRestart(true) rewinds
    // it to near 0.
    hum->play();
    EXPECT_GE(offset(), 1.9f);
    hum->playWithRestart(true);
    EXPECT_EQ(state(hum), AL_PLAYING);
    EXPECT_LT(offset(), 1.0f);
    EXPECT_TRUE(hum->isPlaying());
}

// In the background the manager's own device mixes nothing: a sound played then waits, and plays
// once the program is back.
TEST_F(NVSoundMgrTest, InTheBackgroundASoundWaitsForTheReturn)
{
    addWav("hum", 0.5);
    NVSoundSource* hum = manager_->addSound("hum", PointZero, false);
    ASSERT_NE(hum, nullptr);
    RunLoop::main()->runUntilIdle();
    // Entering the background pauses the manager's device, so after 100 ms the source must not
    // have played.
    ApplicationDriver::enterBackground();
    manager_->play("hum");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(sourceHasPlayed(hum->source()));
    ApplicationDriver::becomeActive();
    // Returning makes the device mix again; the main loop is pumped until the source shows it
    // played.
    EXPECT_TRUE(pumpMainUntil([&] { return sourceHasPlayed(hum->source()); }));
    ApplicationDriver::reset();
}

// Its own device sleeps as the effects device does: not under a sound that plays, and a play
// wakes it before the sound starts.
TEST_F(NVSoundMgrTest, ItsDevicePausesAfterAQuietSpellAndAPlayWakesIt)
{
    addWav("hum", 0.2);
    NVSoundSource* hum = manager_->addSound("hum", PointZero, true);
    ASSERT_NE(hum, nullptr);
    ECDevicePause* pause = NVSoundMgr::devicePause();
    ASSERT_NE(pause, nullptr);
    // Two quiet checks a spell apart: the first starts the quiet spell and the second, kQuietSpell
    // later, may pause the device.
    const auto pausedAfterASpellFrom = [pause](double from) {
        pause->checkQuiet(from);
        pause->checkQuiet(from + ECDevicePause::kQuietSpell);
        return pause->paused();
    };
    const double start = RunLoop::main()->now();
    manager_->play("hum");
    EXPECT_FALSE(pausedAfterASpellFrom(start)) << "a looping sound plays on";
    manager_->stop("hum");
    // Starting 10 s later keeps these checks after those already made; with the sound stopped the
    // spell pauses the device.
    EXPECT_TRUE(pausedAfterASpellFrom(start + 10));
    // A play wakes the paused device before the sound starts.
    manager_->play("hum");
    EXPECT_FALSE(pause->paused());
    EXPECT_TRUE(pumpMainUntil([&] { return sourceHasPlayed(hum->source()); }));
    manager_->stop("hum");
}

TEST_F(NVSoundMgrTest, MasterGainScalesAtTheNextPlay)
{
    addWav("boom");
    NVSoundSource* boom = manager_->addSound("boom", PointZero, false);
    ASSERT_NE(boom, nullptr);
    boom->setGain(0.8f);
    manager_->setSoundsMasterGain(0.5f);
    ALfloat gain = 0;
    alGetSourcef(boom->source(), AL_GAIN, &gain);
    // Setting the master gain does not touch a source; at the next play it multiplies in: 0.8 ×
    // 0.5 = 0.4.
    EXPECT_FLOAT_EQ(gain, 0.8f);
    boom->play();
    alGetSourcef(boom->source(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);
}

TEST_F(NVSoundMgrTest, ListenerStartsAtTheScreenCentreFacingForward)
{
    const LMRef<NVSoundListener> listener = manager_->listener();
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->position(), PointMake(240, 160));
    EXPECT_EQ(listener->orientation(), 0);
    listener->setOrientation(90);
    ALfloat atAndUp[6] = {};
    alGetListenerfv(AL_ORIENTATION, atAndUp);
    // An orientation of 90 points the listener's "at" vector along +y and its "up" vector along
    // +z.
    const ALfloat expected[6] = {0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(atAndUp[i], expected[i]);
    EXPECT_EQ(listener->orientation(), 90);
}

TEST_F(NVSoundMgrTest, ASecondManagerIsRefused)
{
    struct Another : NVSoundMgr {};
    // Constructing a second manager trips the singleton assertion.
    EXPECT_LM_ASSERT(Another another, kSecondSingletonText);
}

TEST_F(NVSoundMgrTest, BesideTheEffectsEngineEachPlaysInItsOwnContext)
{
    addWav("boom");
    NVSoundMgr::purgeSharedSoundManager();
    // The manager is purged first so that the next one is created while the engine's context is
    // current.
    LMRef<ECSoundEngine> engine = ECSoundEngine::create();  // its context is current now
    ASSERT_TRUE(engine->functioning());
    manager_ = NVSoundMgr::sharedSoundManager().get();
    EXPECT_NE(NVSoundMgr::openALContext(), engine->openALContext());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext()) << "the manager leaves the engine's context current";

    std::vector<int16_t> silence(8000, 0);
    ASSERT_TRUE(engine->loadBufferFromData(0, silence.data(), AL_FORMAT_MONO16, 16000, 8000));
    NVSoundSource* boom = manager_->addSound("boom", PointZero, false);
    ASSERT_NE(boom, nullptr);
    EXPECT_TRUE(manager_->play("boom"));
    EXPECT_TRUE(boom->isPlaying()) << "no OpenAL error in the manager's own context";
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), ECNoSource);
    manager_->listener()->setPosition(PointMake(1, 2));
    ALfloat x = -1, y = -1, z = -1;
    // Set through the manager, the listener position reaches only the manager's context; the
    // current engine context's listener stays at the origin.
    alGetListener3f(AL_POSITION, &x, &y, &z);  // the engine's listener
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), ECNoSource);
}

// The manager's exit handler ends its own context; the effects engine's, current at exit, lives on.
[[noreturn]] void exitWithBothEnginesAlive()
{
    // Statics, because the exit handler is a capture-less lambda that reads them at exit.
    static ALCcontext* effects = nullptr;
    static ALCcontext* managers = nullptr;
    LMRef<ECSoundEngine> engine = ECSoundEngine::create();
    effects = engine->openALContext();
    engine->retain();  // alive at exit, as an audio manager's engine would be
    // Registered before the manager's handler, so it runs after it.
    std::atexit([] {
        // Handlers registered with atexit run in reverse order, so this one runs after the
        // manager's: the engine's context must still become current, while the manager's ended
        // context can no longer.
        bool effectsAlive = alcMakeContextCurrent(effects) == ALC_TRUE;
        bool managersEnded = alcMakeContextCurrent(managers) == ALC_FALSE;
        _exit(effectsAlive && managersEnded ? 0 : 1);
    });
    NVSoundMgr::sharedSoundManager();
    managers = NVSoundMgr::openALContext();
    // Exit code 2 marks a missing or shared context before any handler runs.
    std::exit(managers && effects && managers != effects ? 0 : 2);
}

TEST(NVSoundMgrExit, EndsOnlyItsOwnContext)
{
    // The threadsafe style runs the death test in a newly executed process, where no manager exit
    // handler has yet been registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no handler registered yet
    EXPECT_EXIT(exitWithBothEnginesAlive(), ::testing::ExitedWithCode(0), "");
}

} // namespace
