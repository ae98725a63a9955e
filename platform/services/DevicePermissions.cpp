/*
 * Keeps a status, a prompt answer and a prompt count for each permission kind in a process-wide
 * singleton, all behind mutex_. requestAuthorization hands each request to a new worker thread.
 * That thread resolves the status through decide() and posts the completion to the main run loop,
 * so the completion never runs inside the request call. At most one worker lives at a time: a new
 * request, reset() and the destructor each join the previous one under workerMutex_ first.
 */
#include "DevicePermissions.h"

#include "LMSingleton.h"
#include "foundation/RunLoop.h"

namespace {

constexpr AuthorizationStatus kCameraStart = AuthorizationStatus::NotDetermined;
// The desktop asks no one for its camera: the question is reached only where a camera exists,
// and a device that will not open says why on the camera screen.
constexpr AuthorizationStatus kCameraPromptAnswer = AuthorizationStatus::Authorized;
constexpr AuthorizationStatus kLibraryStart = AuthorizationStatus::Authorized;
constexpr AuthorizationStatus kLibraryPromptAnswer = AuthorizationStatus::Authorized;

constinit LMSingleton<DevicePermissions> gShared;

} // namespace

DevicePermissions& DevicePermissions::shared()
{
    return *gShared.instance([] { return LMRef<DevicePermissions>::adopt(new DevicePermissions); });
}

DevicePermissions::DevicePermissions()
    : camera_{kCameraStart, kCameraPromptAnswer}, library_{kLibraryStart, kLibraryPromptAnswer}
{
    gShared.refuseSecond();
}

DevicePermissions::~DevicePermissions()
{
    joinWorker();
}

AuthorizationStatus DevicePermissions::authorizationStatus(PermissionKind kind) const
{
    LMLockGuard lock(mutex_);
    return entry(kind).status;
}

int DevicePermissions::promptCount(PermissionKind kind) const
{
    LMLockGuard lock(mutex_);
    return entry(kind).prompts;
}

void DevicePermissions::setAuthorizationStatus(PermissionKind kind, AuthorizationStatus status)
{
    LMLockGuard lock(mutex_);
    entry(kind).status = status;
}

void DevicePermissions::setPromptAnswer(PermissionKind kind, AuthorizationStatus answer)
{
    LMLockGuard lock(mutex_);
    entry(kind).promptAnswer = answer;
}

void DevicePermissions::reset()
{
    // The worker is joined before mutex_ is taken. That lets an in-flight decide() take mutex_ and
    // finish, so it cannot overwrite the starting values restored below.
    joinWorker();
    LMLockGuard lock(mutex_);
    camera_ = {kCameraStart, kCameraPromptAnswer};
    library_ = {kLibraryStart, kLibraryPromptAnswer};
}

AuthorizationStatus DevicePermissions::decide(PermissionKind kind)
{
    LMLockGuard lock(mutex_);
    Entry& asked = entry(kind);
    // Only NotDetermined consults the prompt answer and counts a prompt. For example, the camera
    // starts NotDetermined: its first request makes it Authorized with prompts at 1, and a second
    // request returns Authorized with prompts still at 1.
    if (asked.status == AuthorizationStatus::NotDetermined) {
        asked.status = asked.promptAnswer;
        ++asked.prompts;
    }
    return asked.status;
}

void DevicePermissions::requestAuthorization(PermissionKind kind, Completion completion)
{
    LMLockGuard lock(workerMutex_);
    // The caller may block here until the previous worker's decide() returns.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, kind, completion = std::move(completion)]() mutable {
        const AuthorizationStatus status = decide(kind);
        // The status is captured by value, and the completion moves again into the posted task, so
        // the worker thread keeps no copy.
        RunLoop::main()->post([status, completion = std::move(completion)] {
            // An empty std::function is skipped rather than called.
            if (completion)
                completion(status);
        });
    });
}

void DevicePermissions::joinWorker()
{
    LMLockGuard lock(workerMutex_);
    if (worker_.joinable())
        worker_.join();
}
