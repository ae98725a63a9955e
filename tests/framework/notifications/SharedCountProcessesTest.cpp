#include "../FrameworkTestEnvironment.h"

#include "notifications/RegisteredAppCount.h"

#include "TestSupport.h"
#include "services/Keychain.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using SharedCountProcessesTest = FrameworkTest;

Keychain sharedKeychain()
{
    return Keychain(PlovioManager::kKeychainService, PlovioManager::kKeychainAccessGroup);
}

// Forks `processes` children that wait on one gate, so that they count at the same time; each
// runs `count` and exits 0 when it succeeded. Answers how many exited 0.
template <class Count>
int runTogether(int processes, Count count)
{
    int gate[2];
    if (pipe(gate) != 0)
        return 0;
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char go;
            const bool opened = read(gate[0], &go, 1) == 0;  // the parent closing the gate
            _exit(opened && count(i) ? 0 : 1);
        }
        if (child > 0)
            children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    int succeeded = 0;
    for (const pid_t child : children) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++succeeded;
    }
    return succeeded;
}

TEST_F(SharedCountProcessesTest, TwoProcessesCountingTogetherLoseNoStep)
{
    constexpr int kSteps = 100;
    const int succeeded = runTogether(2, [](int) {
        CaptureLog quiet;
        Keychain keychain = sharedKeychain();
        for (int step = 0; step < kSteps; ++step) {
            if (!incrementRegisteredAppCount(keychain))
                return false;
        }
        return true;
    });
    ASSERT_EQ(succeeded, 2);
    EXPECT_EQ(registeredAppCount(sharedKeychain()), 2 * kSteps);
}

TEST_F(SharedCountProcessesTest, AppsRegisteringAtOnceAreEachCountedOnce)
{
    constexpr int kApps = 6;
    const int succeeded = runTogether(kApps, [this](int app) {
        // Each app has its own user defaults; the keychain group is shared.
        UserDefaults::resetStandardUserDefaults(data().file("app" + std::to_string(app)));
        PlovioManager::shared()->didRegisterForNotifications();
        PlovioManager::shared()->didRegisterForNotifications();
        return true;
    });
    ASSERT_EQ(succeeded, kApps);
    EXPECT_EQ(registeredAppCount(sharedKeychain()), kApps);
}

} // namespace
