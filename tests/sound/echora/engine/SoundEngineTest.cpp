/*
 * Tests the effects engine against OpenAL's null backend: source groups, the table of buffers and
 * how it grows, the markers a refused play answers, mute and gain, and the ECSoundSource handles
 * that hold a source. Each fixture starts a new engine whose single group holds every source and
 * whose slot 0 holds one second of silence. Plays answer an OpenAL source name, or ECNoSource when
 * no source can be had, or ECPlayMuted when the sound, group or engine is not allowed to sound.
 * One test loads and plays on several threads at once.
 */
#include "echora/ECSoundEngine.h"
#include "echora/ECSoundSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = ECSoundEngine::create();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->functioning()) << "tests need openal-soft's null backend";
        // The engine starts with kSourceLimit sources; the group tests below count on that total.
        ASSERT_EQ(engine->sourceTotal(), ECSoundEngine::kSourceLimit);
        // A quiet second of 16-bit mono: long enough to still play while a test looks at it.
        std::vector<int16_t> silence(22050, 0);
        // 22050 samples of 2 bytes give 44100 bytes, which is 1.0 s at 22050 Hz.
        ASSERT_TRUE(engine->loadBufferFromData(0, silence.data(), AL_FORMAT_MONO16, int32_t(silence.size() * 2), 22050));
    }

    // Plays sound `soundId` in `group` at gain 1, pan 0 and pitch 1, looping, so each source it
    // takes stays busy.
    uint32_t play(int32_t group = 0, int32_t soundId = 0) { return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, true); }

    LMRef<ECSoundEngine> engine;
};

TEST_F(SoundEngineTest, StartsWithOneGroupOfAllSources)
{
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_NE(engine->openALContext(), nullptr);
    EXPECT_TRUE(engine->getGainWorks());
}

// In the single group, 32 plays take 32 distinct sources; the 33rd takes back the source of the
// first, the oldest play.
TEST_F(SoundEngineTest, PlaysGoRoundTheGroupAndCutTheOldest)
{
    std::vector<uint32_t> names;
    for (int i = 0; i < 32; ++i)
        names.push_back(play());
    std::vector<uint32_t> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "each play takes a new source";
    EXPECT_EQ(play(), names[0]) << "the 33rd play cuts off the first";
}

TEST_F(SoundEngineTest, NonInterruptibleGroupAnswersNoSourceWhenFull)
{
    // Group 0 gets two sources and group 1 thirty; with interruption off, a third play in group 0
    // takes no source instead of cutting the first.
    ASSERT_TRUE(engine->defineSourceGroups({2, 30}));
    engine->setSourceGroupNonInterruptible(0, true);
    uint32_t first = play();
    EXPECT_NE(first, ECNoSource);
    EXPECT_NE(play(), ECNoSource);
    EXPECT_EQ(play(), ECNoSource);
    EXPECT_NE(play(1), ECNoSource) << "other groups are unaffected";
    engine->stopSound(first);
    EXPECT_EQ(play(), first) << "a stopped source is free again";
}

TEST_F(SoundEngineTest, RefusedPlaysAnswerTheirMarkers)
{
    ASSERT_TRUE(engine->defineSourceGroups({4, 4}));
    // A bad sound id (an empty slot, an id past the table, or a negative one) answers ECPlayMuted,
    // while a bad group (past the last, or negative) answers ECNoSource.
    EXPECT_EQ(play(0, 1), ECPlayMuted) << "empty slot";
    EXPECT_EQ(play(0, 500), ECPlayMuted) << "id beyond the table";
    EXPECT_EQ(play(0, -1), ECPlayMuted);
    EXPECT_EQ(play(2), ECNoSource) << "no such group";
    EXPECT_EQ(play(-1), ECNoSource);

    uint32_t playing = play(1);
    // Passing true to setSourceGroupEnabled blocks group 1 in this engine: its playing source
    // stops and its plays answer ECPlayMuted, while group 0 plays on.
    engine->setSourceGroupEnabled(1, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(1));
    ALint state = 0;
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING) << "blocking a group stops it";
    EXPECT_EQ(play(1), ECPlayMuted);
    EXPECT_NE(play(0), ECPlayMuted);
    engine->setSourceGroupEnabled(1, false);
    EXPECT_NE(play(1), ECPlayMuted);

    engine->setEnabled(false);
    EXPECT_EQ(play(0), ECPlayMuted);
    engine->setEnabled(true);
    EXPECT_NE(play(0), ECPlayMuted);
}

TEST_F(SoundEngineTest, GroupDefinitionsBeyondTheSourcesAreRefused)
{
    // 30 + 3 is more than the sources there are, and a negative size is refused; 30 + 2 fits and
    // is taken.
    EXPECT_FALSE(engine->defineSourceGroups({30, 3}));
    EXPECT_FALSE(engine->defineSourceGroups({4, -1}));
    EXPECT_EQ(engine->sourceGroupTotal(), 1u) << "a refused definition keeps the old groups";
    EXPECT_TRUE(engine->defineSourceGroups({30, 2}));
    EXPECT_EQ(engine->sourceGroupTotal(), 2u);
}

TEST_F(SoundEngineTest, LockedSourceIsSkippedUntilReleased)
{
    // One group of two sources: while `held` owns one of them, every play takes the other.
    ASSERT_TRUE(engine->defineSourceGroups({2}));
    LMRef<ECSoundSource> held = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->soundId(), 0);
    uint32_t heldName = held->sourceId();
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(play(), heldName);
    EXPECT_FALSE(engine->soundSourceForSound(0, 0) == nullptr) << "the other slot can still be handed out";
    // Dropping the last reference gives the source back to the group.
    held = nullptr;
    EXPECT_EQ(play(), heldName) << "released slot is used again";
    // Sound 5 is an empty slot and id 64 lies past the 64 slots, so neither gets a source.
    EXPECT_FALSE(engine->soundSourceForSound(0, 5));
    EXPECT_FALSE(engine->soundSourceForSound(64, 0));
}

TEST_F(SoundEngineTest, SoundSourceDrivesItsOpenALSource)
{
    LMRef<ECSoundSource> source = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FALSE(source->looping());
    source->setPan(-0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    // One second: the 44100 bytes of 16-bit mono loaded in SetUp, at 22050 Hz.
    EXPECT_NEAR(source->durationInSeconds(), 1.0f, 1e-6);

    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    source->setMute(true);
    // Gain set while muted is kept and reported, and it stays in force once mute is lifted.
    source->setGain(0.3f);
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);

    // Disabling the source stops it and makes later plays on it fail.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
}

TEST_F(SoundEngineTest, BufferTableGrowsInStepsOfSixteenPastTheId)
{
    // Growth: an id below 64 keeps the 64 slots; otherwise the table grows to the next multiple of
    // 16 above the id, so 64 gives 80, 79 gives 80, 80 gives 96, and 200 gives 13 × 16 = 208.
    engine = nullptr;  // each case starts from a new engine's 64 slots
    std::vector<uint8_t> bytes(100, 128);
    struct { int32_t id; int32_t total; } cases[] = {{10, 64}, {63, 64}, {64, 80}, {79, 80}, {80, 96}, {200, 208}};
    for (auto c : cases) {
        SCOPED_TRACE(c.id);
        LMRef<ECSoundEngine> fresh = ECSoundEngine::create();
        ASSERT_EQ(fresh->bufferTotal(), 64);
        EXPECT_TRUE(fresh->loadBufferFromData(c.id, bytes.data(), AL_FORMAT_MONO8, 100, 8000));
        EXPECT_EQ(fresh->bufferTotal(), c.total);
        EXPECT_TRUE(fresh->validateBufferId(c.id));
        EXPECT_NE(fresh->playSound(c.id, 0, 1.0f, 0.0f, 1.0f, false), ECPlayMuted);
    }
}

TEST_F(SoundEngineTest, PlayingAnotherBufferOnABusySourceReplacesIt)
{
    // OpenAL refuses a new buffer on a playing source: the play must stop it first.
    ASSERT_TRUE(engine->defineSourceGroups({1}));
    std::vector<uint8_t> bytes(100, 128);
    ASSERT_TRUE(engine->loadBufferFromData(1, bytes.data(), AL_FORMAT_MONO8, 100, 8000));
    uint32_t first = play(0, 0);
    ASSERT_NE(first, ECNoSource);
    // With a one-source group, both plays land on the same source, and the second play must take
    // the new buffer.
    ASSERT_EQ(play(0, 1), first) << "the group's one source";
    ALint buffer = 0, size = 0, state = 0;
    alGetSourcei(first, AL_BUFFER, &buffer);
    alGetBufferi(ALuint(buffer), AL_SIZE, &size);
    alGetSourcei(first, AL_SOURCE_STATE, &state);
    // The attached buffer's size of 100 bytes shows that buffer 1 replaced the 44100-byte buffer
    // of slot 0, and the source plays on.
    EXPECT_EQ(size, 100) << "44100 is the first buffer, left attached";
    EXPECT_EQ(state, AL_PLAYING);
}

TEST_F(SoundEngineTest, LoadUnloadAndFailedSlots)
{
    std::vector<uint8_t> bytes(88200, 0);
    // 88200 bytes of 16-bit stereo are 22050 frames, 1.0 s at 22050 Hz; reloading with 4410 bytes
    // of 8-bit mono gives 4410 frames, 0.2 s.
    ASSERT_TRUE(engine->loadBufferFromData(3, bytes.data(), AL_FORMAT_STEREO16, 88200, 22050));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(3), 88200);
    EXPECT_EQ(engine->bufferFrequencyInHertz(3), 22050);
    EXPECT_TRUE(engine->loadBufferFromData(3, bytes.data(), AL_FORMAT_MONO8, 4410, 22050)) << "reloading a filled slot";
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 0.2f);

    uint32_t playing = play(0, 3);
    ASSERT_NE(playing, ECPlayMuted);
    // Unloading while the buffer plays succeeds; afterwards the slot reports a duration of -1 and
    // its plays answer ECPlayMuted.
    EXPECT_TRUE(engine->unloadBuffer(3)) << "a playing buffer is detached first";
    EXPECT_FALSE(engine->validateBufferId(3));
    EXPECT_EQ(engine->bufferDurationInSeconds(3), -1.0f);
    EXPECT_EQ(play(0, 3), ECPlayMuted);

    EXPECT_FALSE(engine->loadBufferFromData(4, nullptr, AL_FORMAT_MONO8, 10, 8000));
    // The refused format leaves AL_INVALID_ENUM in lastErrorCode, and a later good load still
    // fills the same slot.
    EXPECT_FALSE(engine->loadBufferFromData(5, bytes.data(), 0x1234, 10, 8000)) << "bad format";
    EXPECT_EQ(engine->lastErrorCode(), AL_INVALID_ENUM);
    EXPECT_TRUE(engine->loadBufferFromData(5, bytes.data(), AL_FORMAT_MONO8, 10, 8000)) << "a failed slot is refilled";
    EXPECT_FALSE(engine->loadBufferFromData(-1, bytes.data(), AL_FORMAT_MONO8, 10, 8000));
    // The table holds ids 0 to 63, so 64 has nothing to unload.
    EXPECT_FALSE(engine->unloadBuffer(64));
}

TEST_F(SoundEngineTest, MuteKeepsTheMasterGain)
{
    engine->setMasterGain(0.5f);
    // Mute sets the listener's gain to 0 but keeps the master gain; a master gain set while muted
    // (0.25) is what unmuting applies.
    engine->setMute(true);
    ALfloat listener = 1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_NE(play(), ECPlayMuted) << "a muted engine still plays";
    engine->setMasterGain(0.25f);
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.25f);
}

TEST_F(SoundEngineTest, InterruptGroupPassesItsValuesOn)
{
    LMRef<ECSoundSource> a = engine->soundSourceForSound(0, 0);
    LMRef<ECSoundSource> b = engine->soundSourceForSound(0, 0);
    a->setGain(0.8f);
    // The group is muted before b and the engine join, and each takes the group's mute as it is
    // added.
    auto group = ECAudioInterruptTargetGroup::create();
    group->addAudioInterruptTarget(a.get());
    group->setMute(true);
    group->addAudioInterruptTarget(b.get());
    group->addAudioInterruptTarget(engine.get());
    EXPECT_TRUE(a->mute());
    EXPECT_TRUE(b->mute()) << "a new member takes the group's values";
    EXPECT_TRUE(engine->mute());
    group->removeAudioInterruptTarget(engine.get());
    // Unmuting the group leaves a's gain of 0.8; the engine, removed first, stays muted until it
    // is unmuted directly.
    group->setMute(false);
    EXPECT_FALSE(a->mute());
    EXPECT_FLOAT_EQ(a->gain(), 0.8f);
    EXPECT_FALSE(b->mute());
    EXPECT_TRUE(engine->mute()) << "removed members keep their state";
    engine->setMute(false);
}

TEST_F(SoundEngineTest, SourceHeldAfterTheEngineIsDroppedStaysUsable)
{
    LMRef<ECSoundSource> source = engine->soundSourceForSound(0, 0);
    // The source keeps the engine alive, so it can still play after the fixture's reference is
    // dropped.
    engine = nullptr;
    EXPECT_TRUE(source->play());
    source = nullptr;  // the engine goes with its last source
}

TEST_F(SoundEngineTest, UploadsAndPlaysOnSeveralThreadsSeeOnlyTheirOwnErrors)
{
    // OpenAL keeps one error flag per context: a check on one thread must not read another's.
    // Half the uploads are refused (bad format) while the main thread plays a loaded buffer.
    constexpr int kLoaders = 3;
    // Each of three loaders uses its own slot, 1 to 3, for 20000 rounds; even rounds use an
    // invalid format.
    constexpr int kRounds = 20000;
    std::vector<uint8_t> bytes(64, 128);
    std::atomic<int> wrongUploads{0};
    std::atomic<int> loading{kLoaders};
    std::vector<std::thread> loaders;
    for (int slot = 1; slot <= kLoaders; ++slot) {
        loaders.emplace_back([&, slot] {
            for (int i = 0; i < kRounds; ++i) {
                bool bad = i % 2 == 0;
                // A result equal to `bad` is wrong either way: a bad upload that reported success,
                // or a good one that reported failure.
                if (engine->loadBufferFromData(slot, bytes.data(), bad ? 0x1234 : AL_FORMAT_MONO8, 64, 8000) == bad)
                    ++wrongUploads;
            }
            --loading;
        });
    }
    int wrongPlays = 0;
    // The main thread plays slot 0 until every loader has finished; each play must still get a
    // source.
    while (loading > 0) {
        uint32_t answer = play();
        if (answer == ECNoSource || answer == ECPlayMuted)
            ++wrongPlays;
    }
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_EQ(wrongUploads.load(), 0);
    EXPECT_EQ(wrongPlays, 0);
}

}  // namespace
