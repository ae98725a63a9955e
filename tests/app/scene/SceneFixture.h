#pragma once
// A headless director on a hand-driven clock with the generated bundle, a scratch user-data
// folder and a HelloWorld scene on a device profile's host. Frames are stepped one by one; the
// effect worker runs on a real thread, so waiting for a sketch steps frames until it shows.

#include "scene/HelloWorld.h"

#include "../../engine/director/DirectorFixture.h"

#include "effects/ImageConversions.h"
#include "textures/LMTextureCache.h"
#include "touch/LMTouchDispatcher.h"

#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "HangLimit.h"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class SceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void TearDown() override { stop(); }

    // Starts the director and the scene on the device class.
    void start(DeviceClass deviceClass = DeviceClass::Phone)
    {
        environment_.set("GRAFONA_RESOURCES", GRAFONA_BUNDLE_DIR);
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("GRAFONA_SHARED_DIR", (data_.path() + "/shared").c_str());
        Bundle::resetMainBundle();
        UserDefaults::resetStandardUserDefaults(data_.path());
        const DeviceProfile profile = DeviceProfile::forClass(deviceClass);
        DeviceProfile::setCurrent(profile);
        host_ = std::make_unique<ProfileSceneHost>(profile);
        clock_ = std::make_shared<ManualClock>(1000.0);
        RunLoop::main()->setClock(clock_);
        const Size canvas = host_->rootViewSize();
        display_ = HeadlessDisplay::create(canvas);
        view_ = EAGLView::viewWithFrame({{0, 0}, canvas}, kEAGLColorFormatRGBA8);
        ASSERT_TRUE(view_) << "no OpenGL ES 1.1 context";
        view_->setDisplay(display_);
        LMDirector* director = LMDirector::sharedDirector();
        director->setOpenGLView(view_.get());
        LMRef<LMScene> scene = HelloWorld::scene(*host_);
        ASSERT_TRUE(scene);
        layer_ = HelloWorld::layerOfScene(scene.get());
        // The scene enters with the first frame the test steps.
        director->runWithScene(scene.get());
    }

    void stop()
    {
        fingers_.clear();
        layer_ = nullptr;
        endHeadlessDirector(view_, display_);
        LMUIViewHost::setCurrent(nullptr);
        host_ = nullptr;
        DeviceProfile::resetCurrent();
        UserDefaults::resetStandardUserDefaults();
    }

    // Exactly one frame.
    void frame()
    {
        const uint64_t drawn = LMDirector::sharedDirector()->totalFrames();
        RunLoop::main()->runUntil([&] { return LMDirector::sharedDirector()->totalFrames() > drawn; });
    }

    // Steps frames until a sketch shows (true) or the hang limit passes.
    bool waitForSketch()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (layer_->finalSprite3() && !layer_->sketching())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Steps frames until the run in progress has ended, whatever came of it.
    void waitForRunToEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (layer_->sketching() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frame();
        }
    }

    // Fingers on the GL view, through the engine's touch dispatcher. Points are the view's (y
    // down); every event lists all the fingers that are down.
    Touch* press(Point at)
    {
        fingers_.push_back(Touch::touchInView(view_.get(), at, RunLoop::main()->now()));
        Touch* touch = fingers_.back().get();
        dispatch(&LMTouchDispatcher::touchesBegan, TouchSet{touch});
        return touch;
    }
    void move(std::initializer_list<std::pair<Touch*, Point>> moves)
    {
        TouchSet moved;
        for (const auto& [touch, to] : moves) {
            touch->moveTo(to, RunLoop::main()->now());
            moved.addObject(touch);
        }
        dispatch(&LMTouchDispatcher::touchesMoved, moved);
    }
    void lift(Touch* touch)
    {
        touch->setPhase(TouchPhase::Ended);
        dispatch(&LMTouchDispatcher::touchesEnded, TouchSet{touch});
        std::erase_if(fingers_, [touch](const LMRef<Touch>& t) { return t.get() == touch; });
    }
    // One finger from `from` through each of `path`, then lifted.
    void stroke(Point from, std::initializer_list<Point> path)
    {
        Touch* touch = press(from);
        for (Point to : path)
            move({{touch, to}});
        lift(touch);
    }

    // What `target` holds now, top row first.
    LMRef<Image> targetImage() const { return layer_->target()->getUIImageFromBuffer(); }

    // A canvas-sized photo: black above `split` (a row from the top), white from it down.
    static LMRef<Image> twoToneImage(Size canvas, int split)
    {
        cv::Mat pixels(static_cast<int>(canvas.height), static_cast<int>(canvas.width), CV_8UC4,
                       cv::Scalar(255, 255, 255, 255));
        pixels.rowRange(0, split).setTo(cv::Scalar(0, 0, 0, 255));
        return imageFromPremultipliedRGBA(pixels);
    }

    void dispatch(void (LMTouchDispatcher::*phase)(const TouchSet&, TouchEvent*), const TouchSet& touches)
    {
        TouchEvent event{RunLoop::main()->now(), {}};
        for (const LMRef<Touch>& finger : fingers_)
            event.allTouches.addObject(finger.get());
        (LMTouchDispatcher::sharedDispatcher()->*phase)(touches, &event);
    }

    ScopedEnvironment environment_;
    TempFolder data_;
    std::unique_ptr<ProfileSceneHost> host_;
    std::shared_ptr<ManualClock> clock_;
    LMRef<HeadlessDisplay> display_;
    LMRef<EAGLView> view_;
    HelloWorld* layer_ = nullptr;
    std::vector<LMRef<Touch>> fingers_;
};
