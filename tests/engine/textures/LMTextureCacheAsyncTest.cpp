#include "textures/LMTextureCache.h"

#include "director/LMConfiguration.h"
#include "director/LMDirector.h"

#include "foundation/RunLoop.h"
#include "window/EAGLContext.h"
#include "GLTestFixture.h"
#include "TestSupport.h"
#include "TextureCacheFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Records the textures it is called back with, and on which thread.
class Receiver : public LMObject {
public:
    static LMRef<Receiver> make() { return LMRef<Receiver>::adopt(new Receiver); }
    void loaded(LMTexture2D* texture)
    {
        calls++;
        texture_ = LMRef<LMTexture2D>(texture);
        thread = std::this_thread::get_id();
    }

    int calls = 0;
    LMRef<LMTexture2D> texture_;
    std::thread::id thread;
};

// A one-way signal between threads; a wait gives up after a while so that a fault fails the test
// instead of hanging it.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Answers whether the gate opened before the deadline.
    bool wait()
    {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, kHangLimit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Reads image files for the cache; the one named `held` tells `entered` and waits for `release`
// before it is read. Records every path it reads.
class HoldingReader {
public:
    explicit HoldingReader(std::string held) : held_(std::move(held)) {}

    LMImageReader reader()
    {
        return [this](const std::string& path) {
            {
                std::lock_guard lock(mutex_);
                read_.insert(path);
            }
            if (path == held_) {
                entered.open();
                releasedInTime = release.wait();
            }
            return Image::imageWithContentsOfFile(path);
        };
    }
    std::set<std::string> read() const
    {
        std::lock_guard lock(mutex_);
        return read_;
    }

    Gate entered;
    Gate release;
    std::atomic<bool> releasedInTime{false};

private:
    std::string held_;
    mutable std::mutex mutex_;
    std::set<std::string> read_;
};

// The main thread's context is an EAGL one, as the view's is, so the loader can share with it.
class TextureCacheAsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = EAGLContext::create();
        ASSERT_TRUE(context_);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_.get()));
    }

    void TearDown() override
    {
        LMTextureCache::purgeSharedTextureCache();
        LMDirector::purgeSharedDirector();
        LMConfiguration::purgeSharedConfiguration();
        RunLoop::purgeMain();
        EAGLContext::setCurrentContext(nullptr);
        context_ = nullptr;
        std::filesystem::remove_all(directory_);
    }

    // Runs the main loop until `done` answers true, or until it is plainly not going to.
    static void waitUntil(const std::function<bool()>& done)
    {
        const LMRef<RunLoop> loop = RunLoop::main();
        const double deadline = loop->now() + kHangLimit.count();
        loop->scheduleTimer(kHangLimit.count(), false, [](Timer&) {});
        loop->runUntil([&] { return done() || loop->now() >= deadline; });
    }
    static void waitForCall(const Receiver& receiver)
    {
        waitUntil([&] { return receiver.calls > 0; });
    }

    // The texture's bottom-left texel as the main context sees it.
    static RGBA texel(const LMTexture2D& texture)
    {
        GLuint framebuffer = 0;
        glGenFramebuffersOES(1, &framebuffer);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture.name(), 0);
        RGBA pixel;
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        glDeleteFramebuffersOES(1, &framebuffer);
        return pixel;
    }

    LMRef<EAGLContext> context_;
    std::string directory_ = uniqueTempPath("texture-cache-async-test");
};

TEST_F(TextureCacheAsyncTest, LoadsOnAWorkerAndCallsBackOnTheMainThread)
{
    const std::string path = writeSolidPNG(directory_, "pic.png", {0, 0, 255, 255});
    LMRef<Receiver> receiver = Receiver::make();
    LMTextureCache::sharedTextureCache()->addImageAsync(path, receiver.get(), LM_SELECTOR(Receiver, loaded));
    EXPECT_EQ(receiver->calls, 0);
    waitForCall(*receiver);

    ASSERT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->thread, std::this_thread::get_id());
    ASSERT_TRUE(receiver->texture_);
    EXPECT_EQ(LMTextureCache::sharedTextureCache()->textureForKey(path), receiver->texture_);
    // Made in the shared group: the main context sees the pixels.
    EXPECT_TRUE(glIsTexture(receiver->texture_->name()));
    EXPECT_EQ(texel(*receiver->texture_), (RGBA{0, 0, 255, 255}));

    // Cached now: the call comes at once, on the calling thread.
    LMRef<Receiver> second = Receiver::make();
    LMTextureCache::sharedTextureCache()->addImageAsync(path, second.get(), LM_SELECTOR(Receiver, loaded));
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(second->texture_, receiver->texture_);
}

TEST_F(TextureCacheAsyncTest, AnUnreadableFileCallsBackWithNothing)
{
    CaptureLog log;
    LMRef<Receiver> receiver = Receiver::make();
    LMTextureCache::sharedTextureCache()->addImageAsync(directory_ + "/missing.png", receiver.get(),
                                                        LM_SELECTOR(Receiver, loaded));
    waitForCall(*receiver);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_FALSE(receiver->texture_);
}

// The first load is held until the purge is about to start, so at least it has run.
TEST_F(TextureCacheAsyncTest, PurgingWhileLoadsArePendingStopsTheWorkerCleanly)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; i++)
        paths.push_back(writeSolidPNG(directory_, "pic" + std::to_string(i) + ".png", {0, 255, 0, 255}));
    HoldingReader reader(paths[0]);
    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    cache->setImageReader(reader.reader());
    std::vector<LMRef<Receiver>> receivers;
    for (const std::string& path : paths) {
        receivers.push_back(Receiver::make());
        cache->addImageAsync(path, receivers.back().get(), LM_SELECTOR(Receiver, loaded));
    }
    ASSERT_TRUE(reader.entered.wait());
    reader.release.open();
    LMTextureCache::purgeSharedTextureCache();

    // Every load that ran calls back once with its texture; those the purge dropped never do.
    RunLoop::main()->runUntilIdle();
    const std::set<std::string> read = reader.read();
    EXPECT_TRUE(read.count(paths[0]));
    for (size_t i = 0; i < paths.size(); i++) {
        SCOPED_TRACE(paths[i]);
        const bool loaded = read.count(paths[i]) > 0;
        EXPECT_EQ(receivers[i]->calls, loaded ? 1 : 0);
        EXPECT_EQ(bool(receivers[i]->texture_), loaded);
    }
}

// The worker is held inside its read of a file: the main thread's look-ups, and its own loads
// of other images, answer meanwhile.
TEST_F(TextureCacheAsyncTest, LookUpsAndMainThreadLoadsDoNotWaitForABackgroundLoad)
{
    const std::string slow = writeSolidPNG(directory_, "slow.png", {255, 0, 0, 255});
    const std::string other = writeSolidPNG(directory_, "other.png", {0, 255, 0, 255});
    HoldingReader reader(slow);
    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    cache->setImageReader(reader.reader());
    LMRef<Receiver> receiver = Receiver::make();
    cache->addImageAsync(slow, receiver.get(), LM_SELECTOR(Receiver, loaded));
    ASSERT_TRUE(reader.entered.wait());

    EXPECT_FALSE(cache->textureForKey(slow));
    EXPECT_TRUE(cache->addCGImage(solidImage({1, 2, 3, 255}).get(), std::string("photo")));
    EXPECT_TRUE(cache->addImage(other));
    // Were the calls above waiting for the load, the reader would have given up on its release.
    reader.release.open();
    waitForCall(*receiver);
    EXPECT_TRUE(reader.releasedInTime);
    ASSERT_EQ(receiver->calls, 1);
    EXPECT_EQ(cache->textureForKey(slow), receiver->texture_);
    EXPECT_EQ(texel(*receiver->texture_), (RGBA{255, 0, 0, 255}));
}

// Each load takes the share group of the moment it is asked for: a load asked for before any
// context exists is dropped, a later one is not.
TEST_F(TextureCacheAsyncTest, ALoadAskedForOnceAContextExistsLoadsEvenIfAnEarlierOneWasDropped)
{
    const std::string early = writeSolidPNG(directory_, "early.png", {0, 0, 255, 255});
    const std::string late = writeSolidPNG(directory_, "late.png", {0, 0, 255, 255});
    LMConfiguration::sharedConfiguration();
    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    LMRef<Receiver> dropped = Receiver::make();
    LMRef<Receiver> receiver = Receiver::make();
    {
        CaptureLog log;
        EAGLContext::setCurrentContext(nullptr);
        cache->addImageAsync(early, dropped.get(), LM_SELECTOR(Receiver, loaded));
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_.get()));
        cache->addImageAsync(late, receiver.get(), LM_SELECTOR(Receiver, loaded));
        waitForCall(*receiver);
        EXPECT_TRUE(log.contains("no GL context to share textures with"));
    }
    EXPECT_EQ(dropped->calls, 0);
    ASSERT_EQ(receiver->calls, 1);
    ASSERT_TRUE(receiver->texture_);
    EXPECT_EQ(texel(*receiver->texture_), (RGBA{0, 0, 255, 255}));
}

// As a message to nil: no target or no selector, no call; the load itself still happens.
TEST_F(TextureCacheAsyncTest, CallBacksWithoutTargetOrSelectorDoNothing)
{
    LMRef<Receiver> receiver = Receiver::make();
    const Selector loaded = LM_SELECTOR(Receiver, loaded);
    const struct {
        const char* name;
        LMObject* target;
        Selector selector;
    } cases[] = {{"no target", nullptr, loaded}, {"no selector", receiver.get(), Selector()}};
    LMTextureCache* cache = LMTextureCache::sharedTextureCache();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeSolidPNG(directory_, std::string(c.name) + ".png", {0, 255, 0, 255});
        cache->addImageAsync(path, c.target, c.selector);
        waitUntil([&] { return cache->textureForKey(path) != nullptr; });
        RunLoop::main()->runUntilIdle();
        EXPECT_TRUE(cache->textureForKey(path));
        cache->addImageAsync(path, c.target, c.selector); // cached: the call would come at once
    }
    EXPECT_EQ(receiver->calls, 0);
}

} // namespace
