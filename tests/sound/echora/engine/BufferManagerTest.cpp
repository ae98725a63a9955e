/*
 * Tests ECBufferManager, which maps file paths to buffer ids in an ECSoundEngine, and also tests
 * the engine's asynchronous loading of ECBufferLoadRequests. For each test the fixture makes a
 * working engine and a manager bound to it, and writes short mono 16-bit WAVs on request. The
 * tests check how ids are assigned and reused, and that failed loads leave nothing behind. They
 * also check that bundle-relative paths are keyed apart from full paths. Finally, they check that
 * an asynchronous load ends with kECN_AsynchLoadComplete on the main run loop, even when the
 * engine is dropped mid-load.
 */
#include "echora/ECAsynchBufferLoader.h"
#include "echora/ECBufferManager.h"
#include "echora/ECSoundEngine.h"
#include "SoundFixtures.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

class BufferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = ECSoundEngine::create();
        ASSERT_TRUE(engine && engine->functioning());
        manager = ECBufferManager::createWithEngine(engine.get());
    }

    // 800 frames at 8000 Hz, a tenth of a second.
    std::string wav(const std::string& name) { return files.writeShorts(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800); }

    SoundFixtures files;
    LMRef<ECSoundEngine> engine;
    LMRef<ECBufferManager> manager;
};

TEST_F(BufferManagerTest, IdsAreReusedAfterRelease)
{
    std::string a = wav("a.wav"), b = wav("b.wav"), c = wav("c.wav");
    // With true an unknown path is loaded; with false only a known entry is answered, as the
    // lookup after the release shows.
    EXPECT_EQ(manager->bufferForFile(a, true), 0);
    EXPECT_EQ(manager->bufferForFile(b, true), 1);
    EXPECT_EQ(manager->bufferForFile(a, true), 0) << "a known path is not reloaded";
    // Releasing the path frees id 0 in the engine too, and the next new file, c, takes it back.
    manager->releaseBufferForFile(a);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(manager->bufferForFile(a, false), ECNoBuffer);
    EXPECT_EQ(manager->bufferForFile(c, true), 0);
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), ECPlayMuted);

    // Releasing a path never loaded changes nothing, so the next new file takes 2, since c holds 0
    // and b holds 1.
    manager->releaseBufferForFile(files.path("never-loaded.wav"));
    EXPECT_EQ(manager->bufferForFile(wav("d.wav"), true), 2);
}

TEST_F(BufferManagerTest, FailedLoadLeavesNoEntryAndGivesTheIdBack)
{
    std::string missing = files.path("missing.wav");
    // A missing file gets no entry, so a lookup without loading also fails, and the id it would
    // have taken goes to later.wav.
    EXPECT_EQ(manager->bufferForFile(missing, true), ECNoBuffer);
    EXPECT_EQ(manager->bufferForFile(missing, false), ECNoBuffer);
    EXPECT_EQ(manager->bufferForFile(wav("later.wav"), true), 0);
    EXPECT_EQ(manager->bufferForFile("", true), ECNoBuffer);
}

TEST_F(BufferManagerTest, RelativePathsResolveInTheBundleAndAreTheirOwnKeys)
{
    std::filesystem::create_directories(files.path("sounds"));
    std::string full = wav("sounds/click.wav");
    const char* saved = std::getenv("GRAFONA_RESOURCES");
    std::string savedValue = saved ? saved : "";
    // GRAFONA_RESOURCES points the main bundle at the fixture's folder, and resetMainBundle makes
    // the bundle read the variable again.
    setenv("GRAFONA_RESOURCES", files.path("").c_str(), 1);
    Bundle::resetMainBundle();

    int32_t relative = manager->bufferForFile("sounds/click.wav", true);
    int32_t absolute = manager->bufferForFile(full, true);

    // The old value is restored before any check runs.
    if (saved)
        setenv("GRAFONA_RESOURCES", savedValue.c_str(), 1);
    else
        unsetenv("GRAFONA_RESOURCES");
    Bundle::resetMainBundle();
    // The relative name and the full path reach the same file but are separate keys, so the file
    // loads twice, as ids 0 and 1.
    EXPECT_EQ(relative, 0);
    EXPECT_EQ(absolute, 1);
}

TEST_F(BufferManagerTest, AsynchronousLoadCompletesOnTheMainRunLoop)
{
    // Each request carries its own id, so 70 leaves a gap, and the missing file's id 2 stays
    // invalid after the load.
    std::vector<LMRef<ECBufferLoadRequest>> requests = {
        ECBufferLoadRequest::create(0, wav("0.wav")),
        ECBufferLoadRequest::create(1, files.writeShorts("1.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 8000, 80)),
        ECBufferLoadRequest::create(2, files.path("missing.wav")),
        ECBufferLoadRequest::create(70, wav("70.wav")),
    };
    bool completed = false;
    std::thread::id completedOn;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(kECN_AsynchLoadComplete, nullptr, [&](const Notification&) {
        completed = true;
        completedOn = std::this_thread::get_id();
        // Progress already reads 1.0 when the notification arrives.
        EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    });
    engine->loadBuffersAsynchronously(requests);
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return completed; }));
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_TRUE(engine->validateBufferId(1));
    EXPECT_FALSE(engine->validateBufferId(2));
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_EQ(engine->bufferTotal(), 80);

    completed = false;
    // An empty request list still posts the completion.
    engine->loadBuffersAsynchronously({});
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return completed; })) << "an empty list still completes";
}

TEST_F(BufferManagerTest, EngineDroppedDuringALoadWaitsForIt)
{
    std::vector<LMRef<ECBufferLoadRequest>> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(ECBufferLoadRequest::create(i, wav(std::to_string(i) + ".wav")));
    bool completed = false;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(kECN_AsynchLoadComplete, nullptr,
                                                                          [&](const Notification&) { completed = true; });
    engine->loadBuffersAsynchronously(requests);
    // Both references are dropped while the worker may still be loading; the notification still
    // arriving shows that the teardown let the load run to its end.
    manager = nullptr;
    engine = nullptr;
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(completed) << "the whole load ran, and posted, before the engine was gone";
}

}  // namespace
