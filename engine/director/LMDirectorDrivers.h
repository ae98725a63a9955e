#pragma once
// The four frame drivers: they differ only in what calls drawScene.

#include "director/LMDirectorIOS.h"

#include "foundation/RunLoop.h"
#include "window/DisplayLink.h"
#include "LMMutex.h"

#include <atomic>
#include <memory>
#include <thread>

// A repeating timer on the main run loop at the animation interval (the application's driver).
class LMDirectorTimer : public LMDirectorIOS {
public:
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double seconds) override;
    void mainLoop() { drawScene(); }

protected:
    friend class LMDirector;
    LMDirectorTimer() = default;
    ~LMDirectorTimer() override;

    LMRef<Timer> animationTimer_;
};

// A loop on the main thread that drains the run loop between frames, as fast as it can. The
// loop runs inside the run-loop turn that started it, until stopAnimation.
class LMDirectorFast : public LMDirectorIOS {
public:
    void startAnimation() override;
    void stopAnimation() override;
    // Not supported: logged.
    void setAnimationInterval(double seconds) override;
    void mainLoop();
    bool isRunning() const { return isRunning_; }

protected:
    friend class LMDirector;
    LMDirectorFast() = default;

    bool isRunning_ = false;
};

// A secondary thread that asks the main thread for each frame and waits for it. stopAnimation
// cancels the thread and joins it.
class LMDirectorFastThreaded : public LMDirectorIOS {
public:
    void startAnimation() override;
    void stopAnimation() override;
    // Not supported: logged.
    void setAnimationInterval(double seconds) override;
    bool isRunning() const { return isRunning_.load(std::memory_order_acquire); }

protected:
    friend class LMDirector;
    LMDirectorFastThreaded() = default;
    ~LMDirectorFastThreaded() override;

private:
    struct ThreadState;
    void threadLoop(std::shared_ptr<ThreadState> state);
    // Asks the main thread for one frame and waits until it is drawn or the thread is cancelled.
    void postFrame(const std::shared_ptr<ThreadState>& state, uint64_t frame);

    std::atomic<bool> isRunning_{false};
    std::shared_ptr<ThreadState> threadState_;
    std::thread thread_;
};

// The display link, every floor(interval x 60) refreshes (at least every refresh).
class LMDirectorDisplayLink : public LMDirectorIOS {
public:
    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double seconds) override;
    void mainLoop() { drawScene(); }
    DisplayLink* displayLink() const { return displayLink_.get(); }

protected:
    friend class LMDirector;
    LMDirectorDisplayLink() = default;
    ~LMDirectorDisplayLink() override;

    LMRef<DisplayLink> displayLink_;
};
