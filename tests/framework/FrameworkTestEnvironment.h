#pragma once
// A fresh process's view of the framework for one test: its own user data folder (defaults,
// keychain, stored configuration), an optional host bundle with its own "config.plist", and
// none of the framework's shared objects made yet. Everything is put back at the end.

#include "PlovioManager.h"
#include "cloud/CloudApp.h"
#include "cloud/EventSink.h"
#include "cloud/RemoteConfig.h"
#include "remoteconfig/RemoteConfigManager.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "app/ApplicationDriver.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "services/StoreReviewController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

// Forgets the framework's shared instances and its clients' settings; stored files stay.
inline void forgetFrameworkInstances()
{
    PlovioManager::purgeShared();
    RemoteConfigManager::purgeShared();
    RemoteConfig::purgeShared();
    CloudApp::reset();
    EventSink::analytics().reset();
    EventSink::crashReporter().reset();
}

class FrameworkTest : public ::testing::Test {
protected:
    FrameworkTest()
    {
        environment_.set("GRAFONA_DATA_DIR", data_.path().c_str());
        environment_.set("GRAFONA_SHARED_DIR", (data_.path() + "/shared").c_str());
        environment_.set("GRAFONA_RESOURCES", (data_.path() + "/host").c_str());
        environment_.set("GRAFONA_REMOTE_CONFIG_URL", nullptr);
        writeHostBundle({});
        forgetFramework();
    }
    ~FrameworkTest() override
    {
        forgetFramework();
        RunLoop::purgeMain();
        NotificationCenter::purgeDefaultCenter();
        ApplicationDriver::reset();
        Bundle::resetMainBundle();
        UserDefaults::resetStandardUserDefaults();
    }

    // The host's bundle: "config.plist" with these values (none: no file) and an identifier.
    void writeHostBundle(const std::map<std::string, std::string>& config, const std::string& identifier = "net.plovio.grafona")
    {
        const std::string folder = data_.path() + "/host";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(writePropertyListFile(PropertyValue(PropertyValue::Dictionary{{"BundleIdentifier", identifier}}),
                                          folder + "/Info.plist"));
        std::filesystem::remove(folder + "/config.plist");
        if (!config.empty()) {
            PropertyValue::Dictionary values;
            for (const auto& [key, value] : config)
                values[key] = value;
            ASSERT_TRUE(writePropertyListFile(PropertyValue(values), folder + "/config.plist"));
        }
        Bundle::resetMainBundle();
    }

    // What a new process would find: no facade, manager, client or cloud configuration; the
    // stored files stay.
    void forgetFramework()
    {
        forgetFrameworkInstances();
        StoreReviewController::resetRequestCount();
        UserDefaults::resetStandardUserDefaults(data_.path());
    }

    // Counts "WidgetStatusUpdated" and checks it arrives on this (the main) thread.
    void countStatusUpdates()
    {
        statusObserver_ = NotificationCenter::defaultCenter()->addObserver(
            "WidgetStatusUpdated", nullptr, [this](const Notification&) {
                ++statusUpdates_;
                EXPECT_EQ(std::this_thread::get_id(), mainThread_);
            });
    }

    // Runs the main loop until `statusUpdates_` reaches `count` or the hang limit passes.
    void runUntilStatusUpdates(int count)
    {
        runMainUntil([&] { return statusUpdates_ >= count; });
    }

    const TempFolder& data() const { return data_; }

    int statusUpdates_ = 0;

private:
    TempFolder data_;
    ScopedEnvironment environment_;
    ObserverToken statusObserver_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};
