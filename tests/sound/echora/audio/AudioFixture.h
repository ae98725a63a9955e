#pragma once
// What the audio tests share: an audio session whose answers a test sets, and a fixture that
// installs it and ends the shared audio objects after each test.
#include "../engine/SoundFixtures.h"
#include "TestSupport.h"

#include "echora/ECAudioManager.h"
#include "echora/SimpleAudioEngine.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

class FakeAudioSession : public ECAudioSession {
public:
    static LMRef<FakeAudioSession> create() { return LMRef<FakeAudioSession>::adopt(new FakeAudioSession); }

    bool setActive(bool active) override
    {
        if (active && refusedActivations > 0) {
            --refusedActivations;
            return false;
        }
        return ECAudioSession::setActive(active);
    }
    uint32_t otherAudioIsPlaying() const override { return otherAudio ? 1 : 0; }
    void waitBeforeRetry(double seconds) override { waited += seconds; }

    int refusedActivations = 0;
    bool otherAudio = false;
    double waited = 0;
};

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ECAudioSession::setSharedInstance(LMRef<ECAudioSession>(session.get()));
        ECAudioManager::configure(ECModeEffectsPlusMusicIfNoOtherAudio);
    }
    void TearDown() override
    {
        SimpleAudioEngine::end();
        ECAudioManager::end();
        ECAudioSession::setSharedInstance(nullptr);
        RunLoop::purgeMain();
    }

    // A mono 16-bit tone of `seconds` at 22050 Hz.
    std::string tone(const std::string& name, double seconds) const
    {
        return files.writeShorts(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, int(22050 * seconds));
    }

    static void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    LMRef<FakeAudioSession> session = FakeAudioSession::create();
    SoundFixtures files;
};
