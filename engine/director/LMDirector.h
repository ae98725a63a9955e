#pragma once
// The engine's singleton that owns the GL view and the stack of scenes and draws the frames:
// it measures the time step, ticks the scheduler, switches scenes, applies projection and
// orientation, visits the running scene and presents the frame. Main thread only.

#include "director/LMFrameRateLabel.h"
#include "support/lmTypes.h"

#include "Geometry.h"
#include "LMObject.h"
#include "LMSingleton.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class EAGLView;
class LMNode;
class LMScene;

// What drives the frames.
enum lmDirectorType : int {
    kLMDirectorTypeTimer = 0,           // a repeating run-loop timer (the default)
    kLMDirectorTypeMainLoop = 1,        // a loop on the main thread that drains the run loop
    kLMDirectorTypeThreadMainLoop = 2,  // a secondary thread that asks the main thread to draw
    kLMDirectorTypeDisplayLink = 3,     // the display link
    kLMDirectorTypeDefault = kLMDirectorTypeTimer,
};

// The platform's device-orientation numbers.
enum lmDeviceOrientation : int {
    kLMDeviceOrientationPortrait = 1,
    kLMDeviceOrientationPortraitUpsideDown = 2,
    kLMDeviceOrientationLandscapeLeft = 3,
    kLMDeviceOrientationLandscapeRight = 4,
};

enum lmProjection : int {
    kLMDirectorProjection2D = 0,
    kLMDirectorProjection3D = 1,
    kLMDirectorProjectionCustom = 2,  // computed by the projection delegate
    kLMDirectorProjectionDefault = kLMDirectorProjection3D,
};

// Computes the custom projection.
class LMProjectionProtocol : public LMObject {
public:
    virtual void updateProjection() = 0;
};

// A wall-clock reading.
struct lmTimeValue {
    int64_t seconds = 0;
    int32_t microseconds = 0;
};
// Reads the clock into `now`; false when it cannot be read.
using LMWallClock = std::function<bool(lmTimeValue& now)>;

class LMDirector : public LMObject {
public:
    // Made on first use: the timer-driven director.
    static LMDirector* sharedDirector();
    static void purgeSharedDirector();
    // Makes the shared director of the type, unless one exists (that one stays, whatever its
    // type). False for the display link on systems older than 3.1.
    static bool setDirectorType(int type);
    // Installed by the labels; empty: no frame-rate label.
    static void setFrameRateLabelMaker(LMFrameRateLabelMaker maker);

    // --- Scenes -------------------------------------------------------------------------------
    // Pushes the first scene and starts the frame driver; the switch happens in the first frame.
    void runWithScene(LMScene* scene);
    // The current scene is replaced (and cleaned up) at the next frame.
    void replaceScene(LMScene* scene);
    // The current scene waits below the new one (no cleanup).
    void pushScene(LMScene* scene);
    // Back to the scene below; popping the last scene ends the director.
    void popScene();
    // Leaves the director without scene, view or frame driver and purges the engine's caches.
    // Called during a frame (from a timer, action or node call-back) it waits for the frame's end.
    void end();
    // The pending switch; called by drawScene.
    void setNextScene();

    LMScene* runningScene() const { return runningScene_.get(); }
    bool sendCleanupToScene() const { return sendCleanupToScene_; }
    // Visited after the running scene in every frame.
    LMNode* notificationNode() const { return notificationNode_.get(); }
    void setNotificationNode(LMNode* node);

    // --- Frames -------------------------------------------------------------------------------
    // Paused: frames go on at 4 per second, but the scheduler is not ticked.
    void pause();
    void resume();
    bool isPaused() const { return isPaused_.load(std::memory_order_acquire); }

    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    virtual void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }

    // One frame.
    virtual void drawScene() {}
    // Measures the time step since the last measurement (never negative).
    void calculateDeltaTime();
    lmTime dt() const { return dt_; }
    bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    // Where the time step is read from; empty restores the main run loop's clock.
    void setWallClock(LMWallClock clock);
    uint64_t totalFrames() const { return totalFrames_; }
    std::thread::id runningThread() const { return runningThread_; }

    // --- View and GL state ----------------------------------------------------------------------
    EAGLView* openGLView() const { return openGLView_.get(); }
    virtual void setOpenGLView(EAGLView* view);
    void setGLDefaultValues();
    // On: blending with kLMBlendFuncDefault.
    void setAlphaBlending(bool on);
    // On: depth test with GL_LEQUAL and a clear depth of 1.
    void setDepthTest(bool on);

    lmProjection projection() const { return projection_; }
    virtual void setProjection(lmProjection projection) { projection_ = projection; }
    LMProjectionProtocol* projectionDelegate() const { return projectionDelegate_.get(); }
    void setProjectionDelegate(LMProjectionProtocol* delegate);
    // Distance of the 3D projection's eye from the z = 0 plane, in pixels.
    float getZEye() const;
    // Sent by the view when it is laid out.
    virtual void reshapeProjection(Size size);

    // --- Sizes, orientation, conversions, content scale ------------------------------------------
    virtual Size winSize() const { return winSizeInPoints_; }
    virtual Size winSizeInPixels() const { return winSizeInPixels_; }
    Size displaySizeInPixels() const { return winSizeInPixels_; }
    virtual Point convertToGL(Point) const { return PointZero; }
    virtual Point convertToUI(Point) const { return PointZero; }
    virtual int deviceOrientation() const { return kLMDeviceOrientationPortrait; }
    virtual void setDeviceOrientation(int) {}
    virtual void applyOrientation() {}
    virtual double contentScaleFactor() const;
    virtual void setContentScaleFactor(double) {}
    virtual bool enableRetinaDisplay(bool) { return false; }

    // The memory-warning path: drops the textures that only the texture cache holds.
    void purgeCachedData();

    // --- Frame-rate label ------------------------------------------------------------------------
    bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool display) { displayFPS_ = display; }
    // Counts the frame and, every 0.1 s, updates the rate shown; draws the label.
    void showFPS();
    float frameRate() const { return frameRate_; }
    LMFrameRateLabel* fpsLabel() const { return FPSLabel_.get(); }

protected:
    LMDirector();
    ~LMDirector() override;
    virtual bool init();
    // The steps of end, run when no frame is in progress.
    virtual void endNow();
    // Inside drawScene: an `end` asked for meanwhile waits for the frame's end.
    void beginFrame() { inFrame_ = true; }
    void finishFrame();
    void setLastUpdateToNow();

    static LMSingleton<LMDirector> shared_;

    LMRef<EAGLView> openGLView_;
    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval_ = 1.0 / 60;
    bool displayFPS_ = false;
    uint64_t frames_ = 0;
    uint64_t totalFrames_ = 0;
    float accumDt_ = 0;
    float frameRate_ = 0;
    LMRef<LMFrameRateLabel> FPSLabel_;
    std::atomic<bool> isPaused_{false};
    LMRef<LMScene> runningScene_;
    LMRef<LMNode> notificationNode_;
    // Also held by the stack; kept here too so a stack change can never leave it dangling.
    LMRef<LMScene> nextScene_;
    bool sendCleanupToScene_ = false;
    std::vector<LMRef<LMScene>> scenesStack_;
    lmTimeValue lastUpdate_;
    lmTime dt_ = 0;
    bool nextDeltaTimeZero_ = false;
    lmProjection projection_ = kLMDirectorProjectionDefault;
    LMRef<LMProjectionProtocol> projectionDelegate_;
    Size winSizeInPoints_;
    Size winSizeInPixels_;
    std::thread::id runningThread_;

private:
    template <class T>
    static LMRef<LMDirector> make();
    static LMFrameRateLabelMaker& frameRateLabelMaker();

    LMWallClock wallClock_;
    bool inFrame_ = false;
    bool endRequested_ = false;
};
