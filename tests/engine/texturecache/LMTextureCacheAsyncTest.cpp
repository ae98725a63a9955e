#include "textures/LMTextureCache.h"

#include "director/LMDirector.h"

#include "foundation/RunLoop.h"
#include "window/EAGLContext.h"
#include "GLTestFixture.h"
#include "TestSupport.h"
#include "TextureCacheFixture.h"

#include <filesystem>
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
        RunLoop::purgeMain();
        EAGLContext::setCurrentContext(nullptr);
        context_ = nullptr;
        std::filesystem::remove_all(directory_);
    }

    // Runs the main loop until the receiver is called, for at most five seconds.
    static void waitForCall(const Receiver& receiver)
    {
        const LMRef<RunLoop> loop = RunLoop::main();
        const double deadline = loop->now() + 5;
        loop->scheduleTimer(5, false, [](Timer&) {});
        loop->runUntil([&] { return receiver.calls > 0 || loop->now() >= deadline; });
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

TEST_F(TextureCacheAsyncTest, PurgingWhileLoadsArePendingStopsTheWorkerCleanly)
{
    std::vector<LMRef<Receiver>> receivers;
    for (int i = 0; i < 4; i++) {
        const std::string path = writeSolidPNG(directory_, "pic" + std::to_string(i) + ".png", {0, 255, 0, 255});
        receivers.push_back(Receiver::make());
        LMTextureCache::sharedTextureCache()->addImageAsync(path, receivers.back().get(),
                                                            LM_SELECTOR(Receiver, loaded));
    }
    LMTextureCache::purgeSharedTextureCache();
    // A load that finished before the purge still calls back; the rest never do.
    RunLoop::main()->runUntilIdle();
    for (const LMRef<Receiver>& receiver : receivers)
        EXPECT_LE(receiver->calls, 1);
}

} // namespace
