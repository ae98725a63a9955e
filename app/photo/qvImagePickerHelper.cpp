#include "photo/qvImagePickerHelper.h"

#include "photo/MediaPermission.h"
#include "photo/ScaleAndRotate.h"

#include "LMSingleton.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/UserDefaults.h"
#include "ui/LocalizedString.h"

namespace {

constinit LMSingleton<qvImagePickerHelper> gShared;

bool isTablet()
{
    return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
}

struct Explanation {
    const char* key;
    const char* title;
    const char* message;
};

Explanation explanationFor(ImagePickerSourceType source)
{
    if (source == ImagePickerSourceType::Camera)
        return {qvImagePickerHelper::kCameraPromptKey, "Allow access to your Camera",
                "You will be prompted to allow access to your camera, please tap yes to enable access!"};
    return {qvImagePickerHelper::kPhotoPromptKey, "Allow access to your Photo Library",
            "You will be prompted to allow access to your photo albums, please tap yes to enable access!"};
}

} // namespace

qvImagePickerHelper& qvImagePickerHelper::sharedInstance()
{
    return *gShared.instance([] { return LMRef<qvImagePickerHelper>::adopt(new qvImagePickerHelper); });
}

qvImagePickerHelper::qvImagePickerHelper()
{
    gShared.refuseSecond();
}

void qvImagePickerHelper::photoLibrary(ViewController* viewController, qvImagePickerHelperDelegate* delegate)
{
    route(ImagePickerSourceType::PhotoLibrary, viewController, delegate);
}

void qvImagePickerHelper::useCamera(ViewController* viewController, qvImagePickerHelperDelegate* delegate)
{
    route(ImagePickerSourceType::Camera, viewController, delegate);
}

void qvImagePickerHelper::route(ImagePickerSourceType source, ViewController* viewController,
                                qvImagePickerHelperDelegate* delegate)
{
    delegate_ = delegate;
    if (UserDefaults::standardUserDefaults()->objectForKey(explanationFor(source).key))
        libraryImagePicker(source, viewController);
    else
        prePromptForAccess(source, viewController);
}

void qvImagePickerHelper::prePromptForAccess(ImagePickerSourceType source, ViewController* viewController)
{
    const Explanation explanation = explanationFor(source);
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(explanation.key, PropertyValue(std::string("Yes")));
    (void)defaults->synchronize();
    LMRef<AlertController> alert = AlertController::alertControllerWithTitle(
        localizedString(explanation.title), localizedString(explanation.message), AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Ok", AlertActionStyle::Default,
                                                  [this, source, viewController](AlertAction*) {
                                                      libraryImagePicker(source, viewController);
                                                  })
                         .get());
    presentAlertViewController(alert.get(), viewController);
}

void qvImagePickerHelper::libraryImagePicker(ImagePickerSourceType source, ViewController* viewController)
{
    if (!ImagePickerController::isSourceTypeAvailable(source)) {
        showSourceUnavailable(viewController);
        return;
    }
    obtainPermissionForMediaSourceType(
        source, [this, source, viewController] { showPicker(source, viewController); },
        [this, viewController] { showAccessDenied(viewController); });
}

void qvImagePickerHelper::showPicker(ImagePickerSourceType source, ViewController* viewController)
{
    LMRef<ImagePickerController> picker = ImagePickerController::imagePickerController();
    picker->setDelegate(delegate_);
    picker->setAllowsEditing(false);
    picker->setSourceType(source);
    picker->setMinimumImageLongSide(int(kMaxPhotoSide));
    presentImagePickerController(picker.get(), viewController);
}

// Only the camera can be missing; the user learns so instead of seeing nothing happen.
void qvImagePickerHelper::showSourceUnavailable(ViewController* viewController)
{
    LMRef<AlertController> alert =
        AlertController::alertControllerWithTitle(kNoCameraTitle, kNoCameraMessage, AlertControllerStyle::Alert);
    alert->addAction(
        AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [this](AlertAction*) { endWithoutPicker(); })
            .get());
    presentAlertViewController(alert.get(), viewController);
}

void qvImagePickerHelper::showAccessDenied(ViewController* viewController)
{
    LMRef<AlertController> alert =
        AlertController::alertControllerWithTitle("", "You have disabled Photos access", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Open Settings", AlertActionStyle::Default, [this](AlertAction*) {
                         Application::sharedApplication().openURL(kApplicationOpenSettingsURLString);
                         endWithoutPicker();
                     }).get());
    alert->addAction(
        AlertAction::actionWithTitle("Cancel", AlertActionStyle::Default, [this](AlertAction*) { endWithoutPicker(); })
            .get());
    presentAlertViewController(alert.get(), viewController);
}

void qvImagePickerHelper::endWithoutPicker()
{
    if (delegate_)
        delegate_->imagePickerHelperDidEndWithoutPicker();
}

void qvImagePickerHelper::presentImagePickerController(ImagePickerController* picker, ViewController* viewController)
{
    if (isTablet()) {
        picker->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        Window* keyWindow = Application::sharedApplication().keyWindow();
        picker->popoverPresentationController().sourceView = LMRef<View>(keyWindow);
        picker->popoverPresentationController().sourceRect = keyWindow ? keyWindow->bounds() : Rect{};
    }
    viewController->presentViewController(picker, true);
}

void qvImagePickerHelper::presentAlertViewController(AlertController* alert, ViewController* viewController)
{
    if (isTablet()) {
        alert->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        alert->popoverPresentationController().sourceView = LMRef<View>(viewController->view());
        alert->popoverPresentationController().sourceRect = viewController->view()->bounds();
    }
    viewController->presentViewController(alert, true);
}
