#pragma once
// The one picker object of the process: it takes a request for the photo library or the camera,
// shows a one-time explanation before the first permission question of each source, asks for the
// permission and presents the picker with the requester as the picker's delegate. A request that
// ends without a picker on screen (no camera, which an alert says, or access refused) tells the
// delegate, so the requester can restart what it stopped. Main thread.
//
// Systems before 8.0 (the profile's system version) had no alert controllers and no permission
// prompt ahead of the picker: there the explanation is an old-style alert and its "OK" shows the
// picker at once. How the picker and the alerts are presented follows the device class and the
// system version; where the tablet had a popover controller, a screen presented in the popover
// style, anchored on the same rectangle, stands in for it.

#include "services/ImagePickerController.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"

class qvImagePickerHelperDelegate : public ImagePickerControllerDelegate {
public:
    // The request ended with no picker shown: the user dismissed the alert that there is no
    // camera, or access was refused and the user chose "Open Settings" or "Cancel".
    virtual void imagePickerHelperDidEndWithoutPicker() {}

protected:
    ~qvImagePickerHelperDelegate() = default;
};

// A picker for `source` with editing off, decoding no larger than the photo needs.
LMRef<ImagePickerController> photoPicker(ImagePickerSourceType source, ImagePickerControllerDelegate* delegate);

class qvImagePickerHelper : public LMObject, public AlertViewDelegate {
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

    // As the device class and the system version want them.
    void presentImagePickerController(ImagePickerController* picker, ViewController* viewController);
    // Below 8.0 an old-style alert with the title, the message and "OK" (and "Open Settings" as
    // button 1 for the refusal) stands in for `alert`; its answer reaches
    // `alertViewDidDismissWithButtonIndex` by `tag`.
    void presentAlertViewController(AlertController* alert, ViewController* viewController,
                                    ImagePickerSourceType source, int64_t tag);

    // The road of systems before 8.0, on `tempViewController` with `pickerSourceType`: the
    // explanation once, then the picker without asking for permission.
    void prePromptOldIosCamera();
    void prePromptOldIosPhoto();
    // The picker, when the source is available; else the alert that there is no camera.
    void presentForOldIos(ViewController* viewController, ImagePickerSourceType source);
    // The explanation's "OK" shows the picker; the refusal's button 1 opens the settings page.
    // Any other answer ends the request without a picker.
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index) override;

    ImagePickerSourceType pickerSourceType() const { return pickerSourceType_; }
    void setPickerSourceType(ImagePickerSourceType source) { pickerSourceType_ = source; }
    // Not retained.
    ViewController* tempViewController() const { return tempViewController_; }
    void setTempViewController(ViewController* viewController) { tempViewController_ = viewController; }
    // Not retained.
    qvImagePickerHelperDelegate* delegate() const { return delegate_; }
    void setDelegate(qvImagePickerHelperDelegate* delegate) { delegate_ = delegate; }

    static constexpr const char* kPhotoPromptKey = "PromptUserPhotoAccess";
    static constexpr const char* kCameraPromptKey = "PromptUserCameraAccess";
    static constexpr const char* kNoCameraTitle = "No Camera";
    static constexpr const char* kNoCameraMessage =
        "This computer has no camera. Connect one, or use a photo from the library.";
    static constexpr int64_t kExplanationAlertTag = 32324324;
    static constexpr int64_t kAccessDeniedAlertTag = 123212321;
    // The first system with alert controllers and the permission prompt ahead of the picker.
    static constexpr const char* kAlertControllerSystemVersion = "8.0";
    // From this system on the tablet shows alerts over the full screen rather than in a popover.
    static constexpr const char* kFullScreenAlertSystemVersion = "9.0";

private:
    qvImagePickerHelper();

    void route(ImagePickerSourceType source, ViewController* viewController, qvImagePickerHelperDelegate* delegate);
    void prePromptOldIos(ImagePickerSourceType source);
    void showOldStyleAlert(const std::string& title, const std::string& message, int64_t tag);
    void showPicker(ImagePickerSourceType source, ViewController* viewController);
    void showAccessDenied(ImagePickerSourceType source, ViewController* viewController);
    void showSourceUnavailable(ImagePickerSourceType source, ViewController* viewController);
    void endWithoutPicker();

    ImagePickerSourceType pickerSourceType_ = ImagePickerSourceType::PhotoLibrary;
    ViewController* tempViewController_ = nullptr;
    qvImagePickerHelperDelegate* delegate_ = nullptr;
};
