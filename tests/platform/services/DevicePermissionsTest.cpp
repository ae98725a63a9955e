/*
 * Checks DevicePermissions, a shared object that keeps an authorization status and a canned prompt
 * answer for each permission kind and counts the prompts it shows. Each request is answered
 * through a callback, which must never run inline and must run on the main loop's thread. Because
 * the object is shared, every test resets it both before and after.
 */
#include "services/DevicePermissions.h"

#include "foundation/RunLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

class DevicePermissionsTest : public ::testing::Test {
protected:
    // The shared object outlives each test, so one test's statuses and prompt counts must not leak
    // into the next.
    void SetUp() override { DevicePermissions::shared().reset(); }
    void TearDown() override { DevicePermissions::shared().reset(); }

    // Requests and turns the main loop until the answer arrives (or the hang limit passes).
    std::optional<AuthorizationStatus> request(PermissionKind kind)
    {
        std::optional<AuthorizationStatus> answer;
        std::thread::id answeredOn;
        DevicePermissions::shared().requestAuthorization(kind, [&](AuthorizationStatus status) {
            answer = status;
            answeredOn = std::this_thread::get_id();
        });
        // The callback must run on a later turn of the main loop, never during
        // requestAuthorization itself.
        EXPECT_FALSE(answer) << "answered inline";
        // If the hang limit passes, answer stays empty and the caller's comparison fails.
        runMainUntil([&] { return answer.has_value(); });
        EXPECT_EQ(answeredOn, std::this_thread::get_id()) << "not answered on the main loop's thread";
        return answer;
    }
};

TEST_F(DevicePermissionsTest, AnswersArriveOnTheMainLoopAndAskTheUserOnlyWhenUndecided)
{
    struct Case {
        PermissionKind kind;
        AuthorizationStatus before;
        AuthorizationStatus promptAnswer;
        AuthorizationStatus expected;
        int prompts;
    };
    // Any decided status (Authorized, Denied, Limited, Restricted) is returned as it is, even when
    // the prompt answer differs, and no prompt is shown; only NotDetermined asks, takes the prompt
    // answer and keeps it.
    const Case cases[] = {
        {PermissionKind::PhotoLibrary, AuthorizationStatus::Authorized, AuthorizationStatus::Denied,
         AuthorizationStatus::Authorized, 0},
        {PermissionKind::PhotoLibrary, AuthorizationStatus::Denied, AuthorizationStatus::Authorized,
         AuthorizationStatus::Denied, 0},
        {PermissionKind::PhotoLibrary, AuthorizationStatus::Limited, AuthorizationStatus::Authorized,
         AuthorizationStatus::Limited, 0},
        {PermissionKind::PhotoLibrary, AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized,
         AuthorizationStatus::Authorized, 1},
        {PermissionKind::Camera, AuthorizationStatus::Restricted, AuthorizationStatus::Authorized,
         AuthorizationStatus::Restricted, 0},
        {PermissionKind::Camera, AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized,
         AuthorizationStatus::Authorized, 1},
    };
    for (const auto& c : cases) {
        DevicePermissions& permissions = DevicePermissions::shared();
        permissions.reset();
        permissions.setAuthorizationStatus(c.kind, c.before);
        permissions.setPromptAnswer(c.kind, c.promptAnswer);
        EXPECT_EQ(request(c.kind), c.expected);
        EXPECT_EQ(permissions.authorizationStatus(c.kind), c.expected);
        // The decision sticks: asking again does not ask the user again.
        EXPECT_EQ(request(c.kind), c.expected);
        // Two requests per case, yet at most one prompt: the second request reads the stored
        // decision.
        EXPECT_EQ(permissions.promptCount(c.kind), c.prompts);
    }
}

TEST_F(DevicePermissionsTest, StartingValues)
{
    DevicePermissions& permissions = DevicePermissions::shared();
    // After a reset the photo library starts Authorized and the camera NotDetermined; with no
    // prompt answer set, the camera prompt still yields Authorized.
    EXPECT_EQ(permissions.authorizationStatus(PermissionKind::PhotoLibrary), AuthorizationStatus::Authorized);
    EXPECT_EQ(permissions.authorizationStatus(PermissionKind::Camera), AuthorizationStatus::NotDetermined);
    EXPECT_EQ(request(PermissionKind::Camera), AuthorizationStatus::Authorized);
}

} // namespace
