/*
 * Chooses the permission kind from the picker source, decides whether to ask the device or read a
 * settled status, and sorts the resulting status into one handler through answer. Library sources
 * and an undecided camera answer from the request's completion; a decided camera answers from a
 * task posted to the main run loop.
 */
#include "photo/MediaPermission.h"

#include "services/DevicePermissions.h"

#include "Log.h"
#include "foundation/RunLoop.h"

namespace {

// On the main run loop.
void answer(AuthorizationStatus status, const PermissionHandler& success, const PermissionHandler& failure)
{
    const bool granted = status == AuthorizationStatus::Authorized || status == AuthorizationStatus::Limited;
    const bool refused = status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied;
    // A status that is neither granted nor refused selects `failure` here, but the test below then
    // drops it.
    const PermissionHandler& handler = granted ? success : failure;
    // An undecided or unknown status runs neither handler, and an empty chosen handler is skipped.
    if ((granted || refused) && handler)
        handler();
}

} // namespace

void obtainPermissionForMediaSourceType(ImagePickerSourceType source, PermissionHandler success,
                                        PermissionHandler failure)
{
    const bool library =
        source == ImagePickerSourceType::PhotoLibrary || source == ImagePickerSourceType::SavedPhotosAlbum;
    LMAssert(library || source == ImagePickerSourceType::Camera, "Permission type not found");
    DevicePermissions& permissions = DevicePermissions::shared();
    const PermissionKind kind = library ? PermissionKind::PhotoLibrary : PermissionKind::Camera;
    // Library sources go through requestAuthorization whatever their status; the camera does so
    // only while undecided.
    if (library || permissions.authorizationStatus(kind) == AuthorizationStatus::NotDetermined) {
        // Both handlers move into the completion, which keeps them until the status arrives.
        permissions.requestAuthorization(kind, [success = std::move(success), failure = std::move(failure)](
                                                   AuthorizationStatus status) { answer(status, success, failure); });
        return;
    }
    // A decided camera answers at once, but still never inline.
    RunLoop::main()->post([status = permissions.authorizationStatus(kind), success = std::move(success),
                           failure = std::move(failure)] { answer(status, success, failure); });
}
