// The application reaches the framework through the shared library it is linked with at load
// time: the facade answers, sets itself up and gives the rating flags.

#include "PlovioManager.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/ApplicationDriver.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <link.h>

#include <string>

namespace {

class LaunchDelegate : public ApplicationDelegate {};

// Callback for dl_iterate_phdr, run once for each loaded object; it counts objects whose path ends
// in "/libQVPlovioFramework.so". Returning 0 lets the walk go on to the end.
int loadedFrameworks(dl_phdr_info* info, size_t, void* count)
{
    if (std::string(info->dlpi_name).ends_with("/libQVPlovioFramework.so"))
        ++*static_cast<int*>(count);
    return 0;
}

TEST(FrameworkLinkTest, TheApplicationSetsUpTheSharedFacade)
{
    int count = 0;
    dl_iterate_phdr(loadedFrameworks, &count);
    // Exactly one match shows the framework library is mapped once, and before any facade call is
    // made.
    EXPECT_EQ(count, 1);

    TempFolder data;
    ScopedEnvironment environment;
    // Both data folders point into the temporary folder, so setup() writes only there.
    environment.set("GRAFONA_DATA_DIR", data.path().c_str());
    environment.set("GRAFONA_SHARED_DIR", (data.path() + "/shared").c_str());
    UserDefaults::resetStandardUserDefaults(data.path());
    Application::sharedApplication().setDelegate(LMRef<ApplicationDelegate>::adopt(new LaunchDelegate));

    PlovioManager* facade = PlovioManager::shared();
    ASSERT_NE(facade, nullptr);
    // A second shared() call must give the same object back.
    EXPECT_EQ(PlovioManager::shared(), facade);
    EXPECT_EQ(facade->appDelegate(), Application::sharedApplication().delegate());
    facade->setup();
    EXPECT_TRUE(facade->isEnabled());
    EXPECT_NE(facade->widgetTimer(), nullptr);
    EXPECT_FALSE(facade->grafonaIsEarlyRatingPromptEnabled());
    EXPECT_FALSE(facade->grafonaIsOnSaveRatingPromptEnabled());
    EXPECT_FALSE(facade->grafonaIsFourResumesRatingPromptEnabled());

    // Drops the facade, run loop, driver and defaults so the next test starts from nothing.
    PlovioManager::purgeShared();
    RunLoop::purgeMain();
    ApplicationDriver::reset();
    UserDefaults::resetStandardUserDefaults();
}

}  // namespace
