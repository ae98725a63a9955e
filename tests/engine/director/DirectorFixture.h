#pragma once
// A timer-driven director on a hand-driven clock, with an RGBA8 GL view shown on a headless
// display. Header-only: the scene tests use it too.

#include "director/EAGLView.h"
#include "director/LMConfiguration.h"
#include "director/LMDirector.h"
#include "files/lmContentScale.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "touch/LMTouchDispatcher.h"

#include "foundation/RunLoop.h"
#include "window/HeadlessDisplay.h"

#include <gtest/gtest.h>
#include <memory>

// Ends the director and what it made, then the main run loop and the GL context. The view and
// the display go before the loop, so that what they post is dropped with it.
inline void endHeadlessDirector(LMRef<EAGLView>& view, LMRef<HeadlessDisplay>& display)
{
    LMDirector::sharedDirector()->end();
    LMDirector::purgeSharedDirector();
    LMScheduler::purgeSharedScheduler();
    LMActionManager::purgeSharedManager();
    LMTouchDispatcher::purgeSharedDispatcher();
    view = nullptr;
    display = nullptr;
    RunLoop::purgeMain();
    LMConfiguration::purgeSharedConfiguration();
    EAGLContext::setCurrentContext(nullptr);
}

class DirectorFixture : public ::testing::Test {
protected:
    static constexpr double kWidth = 48;
    static constexpr double kHeight = 32;

    void SetUp() override
    {
        clock_ = std::make_shared<ManualClock>(1000.0);
        RunLoop::main()->setClock(clock_);
        display_ = HeadlessDisplay::create({kWidth, kHeight});
        view_ = EAGLView::viewWithFrame(RectMake(0, 0, kWidth, kHeight), kEAGLColorFormatRGBA8);
        ASSERT_TRUE(view_) << "no OpenGL ES 1.1 context";
        view_->setDisplay(display_);
        director_ = LMDirector::sharedDirector();
        director_->setOpenGLView(view_.get());
    }

    void TearDown() override
    {
        endHeadlessDirector(view_, display_);
        lmContentScaleFactor = 1;
    }

    // Turns the main run loop until its clock has moved on by `seconds`.
    void runFor(double seconds) { RunLoop::main()->runUntilDate(RunLoop::main()->now() + seconds); }
    // One turn without moving the clock (end-of-turn work such as layout).
    void turn() { RunLoop::main()->runOnce(); }

    FrameImage::Pixel pixelAt(int x, int y) const { return display_->lastFrame().pixel(x, y); }

    std::shared_ptr<ManualClock> clock_;
    LMRef<HeadlessDisplay> display_;
    LMRef<EAGLView> view_;
    LMDirector* director_ = nullptr;
};
