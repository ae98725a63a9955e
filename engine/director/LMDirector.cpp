/*
 * Implements the shared part of the director: the singleton and its frame driver, the scene stack
 * with its deferred switch, the time step, pausing, the default GL state and the frame-rate label.
 * The scene calls only update the stack and nextScene_. setNextScene, called from the driver's
 * drawScene, makes the actual switch. Inside a frame (after beginFrame), end only records the
 * request, and finishFrame runs endNow once the frame is done. calculateDeltaTime measures from
 * lastUpdate_ using the replaceable wall clock, and every driver start and resume resets that base
 * through setLastUpdateToNow.
 */
#include "director/LMDirector.h"

#include "content/labels/LMLabelBMFont.h"

#include "director/EAGLView.h"
#include "director/LMDirectorDrivers.h"
#include "files/lmContentScale.h"
#include "nodes/LMDirectorHooks.h"
#include "scenes/LMScene.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "sprites/LMAnimationCache.h"
#include "sprites/LMSpriteFrameCache.h"
#include "support/lmBlend.h"
#include "textures/LMTexture2D.h"
#include "textures/LMTextureCache.h"

#include "Log.h"
#include "foundation/DeviceProfile.h"
#include "foundation/VisibleChanges.h"
#include "foundation/RunLoop.h"
#include "gl/GLES.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The shared instances `end` purges, in this order: the bitmap-font configurations, the frame
// and animation caches (they hold textures); the action manager, then the scheduler it is an
// update of (the scheduler's purge would take the manager first anyway); the textures last,
// while the view's context, in which they are deleted, still exists.
constexpr void (*kPurgedByEnd[])() = {
    &LMLabelBMFont::purgeCachedData,
    &LMAnimationCache::purgeSharedAnimationCache,
    &LMSpriteFrameCache::purgeSharedSpriteFrameCache,
    &LMActionManager::purgeSharedManager,
    &LMScheduler::purgeSharedScheduler,
    &LMTextureCache::purgeSharedTextureCache,
};

// Frames run every 0.25 s while paused. pause saves the running interval into
// oldAnimationInterval_, and resume restores it.
constexpr double kPausedAnimationInterval = 1.0 / 4;
// This is only the initial reserve: the stack grows past ten like any vector.
constexpr size_t kScenesStackCapacity = 10;

// The default clock: the main run loop's, so that a test's manual clock drives the frames too.
bool runLoopClock(lmTimeValue& now)
{
    const double seconds = RunLoop::main()->now();
    const double whole = std::floor(seconds);
    now.seconds = static_cast<int64_t>(whole);
    // The fraction is rounded to whole microseconds. For example, 12.9999996 s gives 12 s and
    // 999999.6 µs, which rounds to 1000000; the carry below turns that into 13 s and 0 µs.
    now.microseconds = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
    if (now.microseconds == 1000000) {
        ++now.seconds;
        now.microseconds = 0;
    }
    // This clock never fails, so with it calculateDeltaTime always measures a real step.
    return true;
}

} // namespace

constinit LMSingleton<LMDirector> LMDirector::shared_;

// --- Singleton ---------------------------------------------------------------------------------

template <class T>
LMRef<LMDirector> LMDirector::make()
{
    // Builds a director of driver type T and runs its init through lmInit. T's constructor is
    // protected, and this works because each driver declares LMDirector a friend.
    return lmInit(new T, [](T& director) { return director.init(); });
}

LMDirector* LMDirector::sharedDirector()
{
    // Unless setDirectorType ran first, the first call makes the timer-driven director, and every
    // later call returns that same one.
    return shared_.instance(&make<LMDirectorTimer>);
}

void LMDirector::purgeSharedDirector()
{
    shared_.purge();
}

bool LMDirector::setDirectorType(int type)
{
    // The version test comes before the assertion, so a display link on an older system returns
    // false without making anything.
    if (type == kLMDirectorTypeDisplayLink && DeviceProfile::current().compareSystemVersion("3.1") < 0)
        return false;
    LMAssert(type >= kLMDirectorTypeTimer && type <= kLMDirectorTypeDisplayLink, "Unknown director type");
    // Each branch goes through shared_.instance, so a call made after a director exists still
    // returns true.
    switch (type) {
    case kLMDirectorTypeMainLoop: shared_.instance(&make<LMDirectorFast>); break;
    case kLMDirectorTypeThreadMainLoop: shared_.instance(&make<LMDirectorFastThreaded>); break;
    case kLMDirectorTypeDisplayLink: shared_.instance(&make<LMDirectorDisplayLink>); break;
    default: shared_.instance(&make<LMDirectorTimer>); break;
    }
    return true;
}

LMFrameRateLabelMaker& LMDirector::frameRateLabelMaker()
{
    // This is a function-local static, so the maker exists before any director and survives
    // purgeSharedDirector. A replacement affects only labels made by later setGLDefaultValues
    // calls.
    static LMFrameRateLabelMaker maker;
    return maker;
}

void LMDirector::setFrameRateLabelMaker(LMFrameRateLabelMaker maker)
{
    frameRateLabelMaker() = std::move(maker);
}

LMDirector::LMDirector()
{
    shared_.refuseSecond();
}

// Here, where the types its fields hold are complete.
LMDirector::~LMDirector() = default;

bool LMDirector::init()
{
    scenesStack_.reserve(kScenesStackCapacity);
    // This is the thread that ran init, that is, the one that first asked for the shared director.
    runningThread_ = std::this_thread::get_id();
    wallClock_ = runLoopClock;
    // These hooks let node code convert points without holding a director. Each init installs the
    // same two lambdas again.
    auto& hooks = lmDirectorHooks();
    // They ask whichever director is shared at the time: (0, 0) once it is purged.
    hooks.convertToGL = [](Point point) {
        const LMDirector* director = shared_.peek();
        return director ? director->convertToGL(point) : PointZero;
    };
    hooks.convertToUI = [](Point point) {
        const LMDirector* director = shared_.peek();
        return director ? director->convertToUI(point) : PointZero;
    };
    return true;
}

// --- Scenes ------------------------------------------------------------------------------------

void LMDirector::runWithScene(LMScene* scene)
{
    LMAssert(scene != nullptr, "Argument must be non-nil");
    LMAssert(!runningScene_, "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");
    // pushScene only queues the scene. The first drawScene after startAnimation makes it the
    // running scene.
    pushScene(scene);
    startAnimation();
}

void LMDirector::replaceScene(LMScene* scene)
{
    LMAssert(scene != nullptr, "Argument must be non-nil");
    sendCleanupToScene_ = true;
    // With an empty stack (nothing run yet) the scene becomes the only entry. Otherwise the top
    // entry is overwritten, so the depth stays the same. The old scene stays alive through
    // runningScene_ until the switch sends it onExit and cleanup.
    if (scenesStack_.empty())
        scenesStack_.emplace_back(scene);
    else
        scenesStack_.back() = LMRef<LMScene>(scene);
    nextScene_ = LMRef<LMScene>(scene);
}

void LMDirector::pushScene(LMScene* scene)
{
    LMAssert(scene != nullptr, "Argument must be non-nil");
    // False so that the scene left below keeps its state: the switch sends it onExit but not
    // cleanup.
    sendCleanupToScene_ = false;
    scenesStack_.emplace_back(scene);
    nextScene_ = LMRef<LMScene>(scene);
}

void LMDirector::popScene()
{
    // An end waiting for the frame to finish keeps the scene set but has emptied the stack.
    LMAssert(runningScene_ && !scenesStack_.empty(), "A running Scene is needed");
    scenesStack_.pop_back();
    // Popping the last scene ends the director instead of leaving nothing to run.
    if (scenesStack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    // The popped scene is still the running one, and it gets onExit and cleanup when drawScene
    // performs this switch.
    nextScene_ = scenesStack_.back();
}

void LMDirector::setNextScene()
{
    // Read before runningScene_ changes. Switching A to a transition T: A gets no calls here and T
    // gets onEnter. Switching T to B: T gets onExit (plus cleanup if requested), and B gets no
    // enter calls here.
    const bool runningIsTransition = runningScene_ && runningScene_->isTransition();
    const bool newIsTransition = nextScene_->isTransition();
    // The old scene is still the running one during its exit calls, and alive until they return.
    LMRef<LMScene> old = runningScene_;
    if (!newIsTransition && old) {
        old->onExit();
        if (sendCleanupToScene_)
            old->cleanup();
    }
    runningScene_ = std::move(nextScene_);
    // Cleared explicitly so that drawScene sees no pending switch after this one.
    nextScene_ = nullptr;
    if (!runningIsTransition) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void LMDirector::end()
{
    // Inside drawScene, the scene and scheduler the frame is still using are not torn down under
    // it. finishFrame runs endNow once the frame is done.
    if (inFrame_) {
        endRequested_ = true;
        return;
    }
    endNow();
}

void LMDirector::finishFrame()
{
    // Cleared before the deferred endNow, so anything endNow calls sees no frame in progress.
    inFrame_ = false;
    if (!endRequested_)
        return;
    endRequested_ = false;
    endNow();
}

void LMDirector::endNow()
{
    // The local reference keeps the scene alive through onExit and cleanup, even if those calls
    // drop other references to it.
    if (LMRef<LMScene> scene = runningScene_) {
        scene->onExit();
        scene->cleanup();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_.clear();
    // The driver stops before the scheduler and caches are purged, so no further frame is drawn
    // into a half-torn-down engine.
    stopAnimation();
    FPSLabel_ = nullptr;
    projectionDelegate_ = nullptr;
    for (auto purge : kPurgedByEnd)
        purge();
    openGLView_ = nullptr;
}

void LMDirector::purgeCachedData()
{
    LMLabelBMFont::purgeCachedData();
    LMTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void LMDirector::setNotificationNode(LMNode* node)
{
    notificationNode_ = LMRef<LMNode>(node);
    // Counts as a visible change, so needsFrame draws the next frame even when nothing else
    // changed.
    VisibleChanges::note();
}

// --- Time ----------------------------------------------------------------------------------------

void LMDirector::setWallClock(LMWallClock clock)
{
    // An empty clock is replaced, so wallClock_ is never empty when it is called.
    wallClock_ = clock ? std::move(clock) : LMWallClock(runLoopClock);
}

void LMDirector::setLastUpdateToNow()
{
    lmTimeValue now;
    // When the read fails, lastUpdate_ keeps its old value.
    if (wallClock_(now))
        lastUpdate_ = now;
}

void LMDirector::calculateDeltaTime()
{
    lmTimeValue now;
    // A failed read gives a zero step and leaves lastUpdate_ alone, so the next good read measures
    // from the last good one.
    if (!wallClock_(now)) {
        dt_ = 0;
        return;
    }
    // This is a one-shot: one zero step, then normal measuring resumes from this reading.
    if (nextDeltaTimeZero_) {
        dt_ = 0;
        nextDeltaTimeZero_ = false;
    } else {
        // Seconds and microseconds are subtracted separately. For example, 5 s 900000 µs to 6 s
        // 100000 µs gives 1 + (−800000 / 1e6) = 0.2 s.
        const float step = static_cast<float>(now.seconds - lastUpdate_.seconds) +
                           static_cast<float>(now.microseconds - lastUpdate_.microseconds) / 1000000.0f;
        // A clock that goes backwards gives 0 instead of a negative step.
        dt_ = std::max(0.0f, step);
    }
    lastUpdate_ = now;
}

void LMDirector::pause()
{
    // A repeated pause returns here, so the saved interval is never overwritten by the paused 0.25
    // s.
    if (isPaused())
        return;
    oldAnimationInterval_ = animationInterval_;
    setAnimationInterval(kPausedAnimationInterval);
    isPaused_.store(true, std::memory_order_release);
}

void LMDirector::resume()
{
    if (!isPaused())
        return;
    setAnimationInterval(oldAnimationInterval_);
    // Resets the base so the paused time is not counted as one long step when frames resume.
    setLastUpdateToNow();
    isPaused_.store(false, std::memory_order_release);
    dt_ = 0;
}

// --- View and GL state -------------------------------------------------------------------------

void LMDirector::setOpenGLView(EAGLView* view)
{
    LMAssert(view != nullptr, "OpenGLView must be non-nil");
    // Setting the same view again does nothing, so the GL defaults are not reapplied.
    if (view == openGLView_.get())
        return;
    openGLView_ = LMRef<EAGLView>(view);
    winSizeInPoints_ = view->bounds().size;
    // Pixels equal points here. LMDirectorIOS rescales them by the content scale after this call.
    winSizeInPixels_ = winSizeInPoints_;
    setGLDefaultValues();
}

void LMDirector::setGLDefaultValues()
{
    LMAssert(openGLView_, "openGLView_ must be initialized");
    setAlphaBlending(true);
    setDepthTest(true);
    // Reapplies the stored projection in the new view's context.
    setProjection(projection_);
    glClearColor(0, 0, 0, 1);
    // The label is made only once, until endNow clears FPSLabel_. With no maker installed, nothing
    // is made.
    if (!FPSLabel_ && frameRateLabelMaker()) {
        // The label's digits are small and few: a 16-bit texture is enough.
        const lmPixelFormat saved = LMTexture2D::defaultAlphaPixelFormat();
        LMTexture2D::setDefaultAlphaPixelFormat(kLMPixelFormatRGBA4444);
        FPSLabel_ = frameRateLabelMaker()();
        // The previous default is restored so that textures made later keep their own format.
        LMTexture2D::setDefaultAlphaPixelFormat(saved);
    }
}

void LMDirector::setAlphaBlending(bool on)
{
    if (!on) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(kLMBlendFuncDefault.src, kLMBlendFuncDefault.dst);
}

void LMDirector::setDepthTest(bool on)
{
    if (!on) {
        glDisable(GL_DEPTH_TEST);
        return;
    }
    // With a clear depth of 1 and GL_LEQUAL, a fragment at the same depth as one drawn earlier
    // still passes.
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

void LMDirector::setProjectionDelegate(LMProjectionProtocol* delegate)
{
    projectionDelegate_ = LMRef<LMProjectionProtocol>(delegate);
}

float LMDirector::getZEye() const
{
    // Grows linearly with the pixel height: a height of 480 gives about 415.0.
    return static_cast<float>(winSizeInPixels_.height / static_cast<double>(1.1566f));
}

void LMDirector::reshapeProjection(Size size)
{
    winSizeInPoints_ = size;
    // In the base class, points and pixels are both the given size.
    winSizeInPixels_ = size;
    setProjection(projection_);
}

double LMDirector::contentScaleFactor() const
{
    return lmContentScaleFactor;
}

// --- Frame-rate label ----------------------------------------------------------------------------

void LMDirector::showFPS()
{
    ++frames_;
    accumDt_ += dt_;
    // The rate is averaged over windows just over 0.1 s. For example, 7 frames in 0.116 s gives
    // 60.3, and then both counters restart.
    if (accumDt_ > 0.1f) {
        frameRate_ = static_cast<float>(frames_) / accumDt_;
        frames_ = 0;
        accumDt_ = 0;
        if (FPSLabel_) {
            char text[32];
            // snprintf truncates rather than overflows if the text were longer than the buffer.
            std::snprintf(text, sizeof text, "%.1f", frameRate_);
            FPSLabel_->setString(text);
        }
    }
    // The label is drawn every frame, but its text changes only when a window closes.
    if (FPSLabel_)
        FPSLabel_->draw();
}
