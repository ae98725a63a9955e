#pragma once
// A recording renderer and a fixed random source for the particle tests.

#include "content/particles/LMParticleSystem.h"
#include "files/lmContentScale.h"
#include "scheduling/LMScheduler.h"

#include <gtest/gtest.h>
#include <vector>

// r = value × 2^−30 − 1: these give r = 0, −1 and (almost) +1.
inline constexpr long kRandomMiddle = 1L << 30;
inline constexpr long kRandomLowest = 0;
inline constexpr long kRandomHighest = (1L << 31) - 1;

// Keeps the drawing positions it was handed in the last update.
class RecordingSystem : public LMParticleSystem {
public:
    static LMRef<RecordingSystem> make(uint64_t count, long randomValue = kRandomMiddle)
    {
        LMRef<RecordingSystem> system =
            lmInit(new RecordingSystem, [&](RecordingSystem& s) { return s.initWithTotalParticles(count); });
        system->setRandomSource([randomValue] { return randomValue; });
        return system;
    }
    void updateQuadWithParticle(sLMParticle*, Point newPosition) override { drawn.push_back(newPosition); }
    void postStep() override { ++postSteps; }
    void update(lmTime dt) override
    {
        drawn.clear();
        LMParticleSystem::update(dt);
    }

    std::vector<Point> drawn;
    int postSteps = 0;
};

// Drops the scheduler's references to the systems and restores the content scale.
class ParticleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        lmContentScaleFactor = 1;
        LMScheduler::purgeSharedScheduler();
    }
};
