// Which handler a permission request runs, per source and state, and that it runs only from the
// main run loop.

#include "photo/MediaPermission.h"

#include "services/DevicePermissions.h"

#include "foundation/RunLoop.h"

#include "TestSupport.h"

namespace {

// None covers the case where neither handler runs.
enum class Answer { None, Success, Failure };

// status is the state before the request. promptAnswer is what the prompt gives if the code asks.
struct PermissionCase {
    ImagePickerSourceType source;
    AuthorizationStatus status;
    AuthorizationStatus promptAnswer;
    Answer expected;
};

// DevicePermissions is a shared instance, so it is reset before and after each case to keep one
// case's statuses and prompt answers out of the next.
class MediaPermissionTest : public ::testing::TestWithParam<PermissionCase> {
protected:
    void SetUp() override { DevicePermissions::shared().reset(); }
    void TearDown() override { DevicePermissions::shared().reset(); }
};

TEST_P(MediaPermissionTest, RunsTheHandlerTheStateCallsFor)
{
    const PermissionCase c = GetParam();
    // The camera checks camera permission; both the library and the saved-photos album check
    // photo-library permission.
    const PermissionKind kind =
        c.source == ImagePickerSourceType::Camera ? PermissionKind::Camera : PermissionKind::PhotoLibrary;
    DevicePermissions::shared().setAuthorizationStatus(kind, c.status);
    DevicePermissions::shared().setPromptAnswer(kind, c.promptAnswer);
    int successes = 0, failures = 0;
    obtainPermissionForMediaSourceType(c.source, [&] { ++successes; }, [&] { ++failures; });
    EXPECT_EQ(successes + failures, 0) << "answered inline";
    // The answer is posted from the permission service's thread, which has posted it by the time
    // it ends.
    DevicePermissions::shared().reset();
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(successes, c.expected == Answer::Success ? 1 : 0);
    EXPECT_EQ(failures, c.expected == Answer::Failure ? 1 : 0);
}

constexpr auto kLibrary = ImagePickerSourceType::PhotoLibrary;
constexpr auto kAlbum = ImagePickerSourceType::SavedPhotosAlbum;
constexpr auto kCamera = ImagePickerSourceType::Camera;
using S = AuthorizationStatus;

// Authorized and Limited succeed without using the prompt, as the camera case with prompt Denied
// shows. Denied and Restricted fail. NotDetermined follows the prompt's answer, and a prompt that
// stays NotDetermined runs neither handler.
INSTANTIATE_TEST_SUITE_P(
    States, MediaPermissionTest,
    ::testing::Values(PermissionCase{kLibrary, S::Authorized, S::Authorized, Answer::Success},
                      PermissionCase{kLibrary, S::Limited, S::Authorized, Answer::Success},
                      PermissionCase{kLibrary, S::Denied, S::Authorized, Answer::Failure},
                      PermissionCase{kLibrary, S::Restricted, S::Authorized, Answer::Failure},
                      PermissionCase{kLibrary, S::NotDetermined, S::Denied, Answer::Failure},
                      PermissionCase{kLibrary, S::NotDetermined, S::NotDetermined, Answer::None},
                      PermissionCase{kAlbum, S::Authorized, S::Authorized, Answer::Success},
                      PermissionCase{kCamera, S::Authorized, S::Denied, Answer::Success},
                      PermissionCase{kCamera, S::Denied, S::Authorized, Answer::Failure},
                      PermissionCase{kCamera, S::Restricted, S::Authorized, Answer::Failure},
                      PermissionCase{kCamera, S::NotDetermined, S::Authorized, Answer::Success},
                      PermissionCase{kCamera, S::NotDetermined, S::Denied, Answer::Failure}));

// Empty handlers for both outcomes must be skipped rather than called, whether access is granted
// or denied.
TEST(MediaPermission, EmptyHandlersAreSkipped)
{
    for (const AuthorizationStatus status : {S::Authorized, S::Denied}) {
        DevicePermissions::shared().reset();
        DevicePermissions::shared().setAuthorizationStatus(PermissionKind::PhotoLibrary, status);
        obtainPermissionForMediaSourceType(ImagePickerSourceType::PhotoLibrary, {}, {});
        // Waits for the permission thread, which has posted its answer by the time it ends.
        DevicePermissions::shared().reset();
        EXPECT_NO_THROW(RunLoop::main()->runUntilIdle()) << static_cast<int>(status);
    }
}

// 7 is cast into ImagePickerSourceType and matches none of the three sources, so the request must
// hit the assertion with this message.
TEST(MediaPermission, AnUnknownSourceFailsTheAssertion)
{
    EXPECT_LM_ASSERT(obtainPermissionForMediaSourceType(static_cast<ImagePickerSourceType>(7), {}, {}),
                     "Permission type not found");
}

} // namespace
