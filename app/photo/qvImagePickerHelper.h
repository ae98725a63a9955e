#pragma once
// The one picker object of the process: it takes a request for the photo library or the camera,
// shows a one-time explanation before the first permission question of each source, asks for the
// permission and presents the picker with the requester as the picker's delegate. A request that
// ends without a picker on screen (no camera, which an alert says, or access refused) tells the
// delegate, so the requester can restart what it stopped. Main thread.

#include "services/ImagePickerController.h"
#include "ui/AlertController.h"

class qvImagePickerHelperDelegate : public ImagePickerControllerDelegate {
public:
    // The request ended with no picker shown: the user dismissed the alert that there is no
    // camera, or access was refused and the user chose "Open Settings" or "Cancel".
    virtual void imagePickerHelperDidEndWithoutPicker() {}

protected:
    ~qvImagePickerHelperDelegate() = default;
};

class qvImagePickerHelper : public LMObject {
public:
    // Made on first use; lives for the rest of the process.
    static qvImagePickerHelper& sharedInstance();

    // The two routes. `viewController` presents the alerts and the picker; neither it nor the
    // delegate is retained, and both must outlive the request.
    void photoLibrary(ViewController* viewController, qvImagePickerHelperDelegate* delegate);
    void useCamera(ViewController* viewController, qvImagePickerHelperDelegate* delegate);

    // The explanation shown once per installation before the source's first permission request.
    void prePromptForAccess(ImagePickerSourceType source, ViewController* viewController);
    // Permission, then the picker; the "You have disabled Photos access" alert when refused.
    void libraryImagePicker(ImagePickerSourceType source, ViewController* viewController);

    // As the device class wants it: over the full screen from the key window on the tablet.
    void presentImagePickerController(ImagePickerController* picker, ViewController* viewController);
    void presentAlertViewController(AlertController* alert, ViewController* viewController);

    qvImagePickerHelperDelegate* delegate() const { return delegate_; }

    static constexpr const char* kPhotoPromptKey = "PromptUserPhotoAccess";
    static constexpr const char* kCameraPromptKey = "PromptUserCameraAccess";
    static constexpr const char* kNoCameraTitle = "No Camera";
    static constexpr const char* kNoCameraMessage =
        "This computer has no camera. Connect one, or use a photo from the library.";

private:
    qvImagePickerHelper();

    void route(ImagePickerSourceType source, ViewController* viewController, qvImagePickerHelperDelegate* delegate);
    void showPicker(ImagePickerSourceType source, ViewController* viewController);
    void showAccessDenied(ViewController* viewController);
    void showSourceUnavailable(ViewController* viewController);
    void endWithoutPicker();

    qvImagePickerHelperDelegate* delegate_ = nullptr;
};
