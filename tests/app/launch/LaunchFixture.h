#pragma once
// The application launched as the program launches it, under one device class, on a hand-driven
// clock, with its GL view on a headless display and its data in a temporary folder. Its bundle
// is the generated one's images plus a "config.plist" of the test's remote values.
// Header-only: the root view controller's tests use it too.

#include "launch/grafonaAppDelegate.h"

#include "../../framework/FrameworkTestEnvironment.h"

#include "director/LMConfiguration.h"
#include "director/LMDirector.h"
#include "files/lmContentScale.h"
#include "scheduling/LMActionManager.h"
#include "scheduling/LMScheduler.h"
#include "textures/LMTextureCache.h"
#include "touch/LMTouchDispatcher.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/ApplicationDriver.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "services/StoreReviewController.h"
#include "ui/ImageNamed.h"
#include "ui/PresentationRegistry.h"
#include "window/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

class LaunchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("GRAFONA_SHARED_DIR", (data_.path() + "/shared").c_str());
        std::filesystem::create_directories(bundlePath());
        std::filesystem::create_directory_symlink(std::string(GRAFONA_BUNDLE_DIR) + "/images", bundlePath() + "/images");
        std::filesystem::create_symlink(std::string(GRAFONA_BUNDLE_DIR) + "/fps_images.png", bundlePath() + "/fps_images.png");
        environment_.set("GRAFONA_RESOURCES", bundlePath().c_str());
        environment_.set("GRAFONA_MACHINE", "x86_64");
        Bundle::resetMainBundle();
        purgeImagesNamed();
        UserDefaults::resetStandardUserDefaults(data_.path());
        clock_ = std::make_shared<ManualClock>(1000.0);
        RunLoop::main()->setClock(clock_);
        StoreReviewController::resetRequestCount();
    }

    void TearDown() override
    {
        // A question a test left on screen (one that failed half-way, say) would greet the next.
        PresentationRegistry::shared().clear();
        if (delegate_)
            ApplicationDriver::terminate();
        delegate_ = nullptr;
        display_ = nullptr;
        ApplicationDriver::reset();
        LMDirector::purgeSharedDirector();
        LMScheduler::purgeSharedScheduler();
        LMActionManager::purgeSharedManager();
        LMTouchDispatcher::purgeSharedDispatcher();
        LMTextureCache::purgeSharedTextureCache();
        forgetFrameworkInstances();
        NotificationCenter::purgeDefaultCenter();
        RunLoop::purgeMain();
        LMConfiguration::purgeSharedConfiguration();
        EAGLContext::setCurrentContext(nullptr);
        lmContentScaleFactor = 1;
        UserDefaults::resetStandardUserDefaults();
        DeviceProfile::resetCurrent();
        Bundle::resetMainBundle();
        purgeImagesNamed();
    }

    // The framework's remote value that allows the review request on the fourth resume.
    void allowFourResumesReview()
    {
        const PropertyValue config(PropertyValue::Dictionary{{"config_grafona_four_resumes_rating_prompt_enabled", "true"}});
        ASSERT_TRUE(writePropertyListFile(config, bundlePath() + "/config.plist"));
        Bundle::resetMainBundle();
    }

    std::string bundlePath() const { return data_.path() + "/bundle"; }

    // Launches as the program does (the delegate, the launch, becoming active) as `device`, with
    // the scene `factory` makes (an empty one without it).
    void launch(DeviceClass device, const PropertyValue::Dictionary& options = {},
                grafonaAppDelegate::SceneFactory factory = {})
    {
        DeviceProfile::setCurrent(DeviceProfile::forClass(device));
        delegate_ = grafonaAppDelegate::create(std::move(factory));
        Application::sharedApplication().setDelegate(delegate_);
        ApplicationDriver::launch(options);
        ASSERT_NE(delegate_->glView(), nullptr) << "no OpenGL ES 1.1 context";
        display_ = HeadlessDisplay::create(delegate_->glView()->frame().size);
        delegate_->glView()->setDisplay(display_);
    }

    // Turns the main run loop until its clock has moved on by `seconds`.
    void runFor(double seconds) { RunLoop::main()->runUntilDate(RunLoop::main()->now() + seconds); }

    LMDirector* director() const { return LMDirector::sharedDirector(); }
    LMRef<UserDefaults> defaults() const { return UserDefaults::standardUserDefaults(); }

    TempFolder data_;
    ScopedEnvironment environment_;
    std::shared_ptr<ManualClock> clock_;
    LMRef<grafonaAppDelegate> delegate_;
    LMRef<HeadlessDisplay> display_;
};
