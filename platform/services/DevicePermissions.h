#pragma once
// The user's permissions for the camera and the photo library. A request for a permission the
// user has not decided on asks the user (here: takes the answer a test or the program set), and
// the completion always arrives on the main run loop's thread, posted from a thread of the
// permission service as the system does, never inline.

#include "LMMutex.h"
#include "LMObject.h"

#include <cstdint>
#include <functional>
#include <thread>

// The platform's numbering; the camera never reports Limited.
enum class AuthorizationStatus : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };

enum class PermissionKind { Camera, PhotoLibrary };

class DevicePermissions : public LMObject {
public:
    using Completion = std::function<void(AuthorizationStatus)>;

    // Made on first use, from any thread; lives for the rest of the process.
    static DevicePermissions& shared();

    // Safe from any thread.
    AuthorizationStatus authorizationStatus(PermissionKind kind) const;

    // A status other than NotDetermined is answered as it is; NotDetermined becomes the prompt
    // answer first (the user is asked once). `completion` runs on the main run loop.
    void requestAuthorization(PermissionKind kind, Completion completion);

    // How often the user was asked for `kind`.
    int promptCount(PermissionKind kind) const;

    // Test and program hooks. The photo library starts authorised; the camera starts
    // undetermined and a prompt grants it.
    void setAuthorizationStatus(PermissionKind kind, AuthorizationStatus status);
    void setPromptAnswer(PermissionKind kind, AuthorizationStatus answer);
    // Back to the starting values; waits for a request in flight.
    void reset();

private:
    struct Entry {
        AuthorizationStatus status;
        AuthorizationStatus promptAnswer;
        int prompts = 0;
    };
    DevicePermissions();
    ~DevicePermissions() override;
    Entry& entry(PermissionKind kind) LM_REQUIRES(mutex_) { return kind == PermissionKind::Camera ? camera_ : library_; }
    const Entry& entry(PermissionKind kind) const LM_REQUIRES(mutex_)
    {
        return kind == PermissionKind::Camera ? camera_ : library_;
    }
    AuthorizationStatus decide(PermissionKind kind);
    void joinWorker();

    mutable LMMutex mutex_;
    Entry camera_ LM_GUARDED_BY(mutex_);
    Entry library_ LM_GUARDED_BY(mutex_);
    LMMutex workerMutex_;
    std::thread worker_ LM_GUARDED_BY(workerMutex_);  // the last request's answering thread, joined before the next starts
};
