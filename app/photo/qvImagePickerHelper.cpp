/*
 * Routes each photo library or camera request through up to three steps: a one-time explanation
 * alert, the permission check, then the picker. Every missing source or refusal ends in an alert
 * whose answer calls endWithoutPicker. route stores the delegate first, because the picker, the
 * alerts and endWithoutPicker all read delegate_ later. On systems below
 * kAlertControllerSystemVersion the road runs through tagged old-style alerts, with
 * tempViewController_ and pickerSourceType_ holding the request until
 * alertViewDidDismissWithButtonIndex answers. These three fields are shared by all requests, so a
 * new request overwrites a pending one's.
 */
#include "photo/qvImagePickerHelper.h"

#include "photo/MediaPermission.h"
#include "photo/ScaleAndRotate.h"

#include "LMSingleton.h"
#include "app/Application.h"
#include "foundation/DeviceProfile.h"
#include "foundation/UserDefaults.h"
#include "ui/LocalizedString.h"

namespace {

// sharedInstance creates the helper here on its first call; the constructor is private.
constinit LMSingleton<qvImagePickerHelper> gShared;

constexpr const char* kOpenSettingsTitle = "Open Settings";
// The buttons of the old-style alerts: "OK" is the cancel button, the refusal adds its other one.
constexpr int64_t kOldStyleOKButton = 0;
// The refusal's "Open Settings" is its only other button, so it follows "OK" at index 1.
constexpr int64_t kOldStyleOpenSettingsButton = 1;
// The tablet's alert popover of the 8.x systems is anchored this far (in view widths) to the
// left of the presenting view, as those systems placed it.
constexpr double kAlertPopoverShift = -0.7;

bool isTablet()
{
    return DeviceProfile::current().idiom == UserInterfaceIdiom::Pad;
}

std::strong_ordering systemVersionAgainst(const char* version)
{
    return DeviceProfile::current().compareSystemVersion(version);
}

bool isOldSystem()
{
    // Strictly below "8.0": a system reporting exactly 8.0 takes the alert-controller road.
    return systemVersionAgainst(qvImagePickerHelper::kAlertControllerSystemVersion) < 0;
}

struct Explanation {
    const char* key;
    const char* title;
    const char* message;
};

// Any source other than the camera, the saved photos album included, gets the photo library's key
// and text.
Explanation explanationFor(ImagePickerSourceType source)
{
    if (source == ImagePickerSourceType::Camera)
        return {qvImagePickerHelper::kCameraPromptKey, "Allow access to your Camera",
                "You will be prompted to allow access to your camera, please tap yes to enable access!"};
    return {qvImagePickerHelper::kPhotoPromptKey, "Allow access to your Photo Library",
            "You will be prompted to allow access to your photo albums, please tap yes to enable access!"};
}

bool explanationShown(const Explanation& explanation)
{
    // Any stored object under the key counts as shown; the "Yes" written below is never compared.
    return static_cast<bool>(UserDefaults::standardUserDefaults()->objectForKey(explanation.key));
}

void rememberExplanationShown(const Explanation& explanation)
{
    LMRef<UserDefaults> defaults = UserDefaults::standardUserDefaults();
    // The result of synchronize is ignored.
    defaults->setObject(explanation.key, PropertyValue(std::string("Yes")));
    (void)defaults->synchronize();
}

void openSettingsPage()
{
    Application::sharedApplication().openURL(kApplicationOpenSettingsURLString);
}

// Points `content`'s popover at `rect` of `view`.
void anchorPopover(ViewController* content, View* view, const Rect& rect)
{
    PopoverPresentation& popover = content->popoverPresentationController();
    popover.sourceView = LMRef<View>(view);
    popover.sourceRect = rect;
}

// The stand-in for the tablet's popover controller: `content` in the popover style, pointing at
// `rect` of the presenter's view from any side, with the status bar hidden.
void presentInPopover(ViewController* content, ViewController* viewController, const Rect& rect)
{
    content->setModalPresentationStyle(ModalPresentationStyle::Popover);
    anchorPopover(content, viewController->view(), rect);
    content->popoverPresentationController().permittedArrowDirections = PopoverPresentation::kPopoverArrowDirectionAny;
    viewController->presentViewController(content, true);
    // The status bar is hidden after presenting, and nothing in this helper shows it again.
    Application::sharedApplication().setStatusBarHidden(true);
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
    // Set before any branch, so the picker made later and endWithoutPicker reach this request's
    // delegate on either road.
    delegate_ = delegate;
    if (isOldSystem()) {
        // Only the old road reads it, through prePromptOldIos and presentForOldIos.
        tempViewController_ = viewController;
        prePromptOldIos(source);
    } else if (explanationShown(explanationFor(source))) {
        libraryImagePicker(source, viewController);
    } else {
        prePromptForAccess(source, viewController);
    }
}

void qvImagePickerHelper::prePromptForAccess(ImagePickerSourceType source, ViewController* viewController)
{
    const Explanation explanation = explanationFor(source);
    // Recorded before the alert appears, so the explanation is not offered again even if "Ok" is
    // never tapped.
    rememberExplanationShown(explanation);
    LMRef<AlertController> alert = AlertController::alertControllerWithTitle(
        localizedString(explanation.title), localizedString(explanation.message), AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Ok", AlertActionStyle::Default,
                                                  [this, source, viewController](AlertAction*) {
                                                      libraryImagePicker(source, viewController);
                                                  })
                         .get());
    presentAlertViewController(alert.get(), viewController, source, kExplanationAlertTag);
}

void qvImagePickerHelper::libraryImagePicker(ImagePickerSourceType source, ViewController* viewController)
{
    // Checked before permission, so a missing camera gives the "No Camera" alert without any
    // permission prompt.
    if (!ImagePickerController::isSourceTypeAvailable(source)) {
        showSourceUnavailable(source, viewController);
        return;
    }
    // Neither handler runs while the permission stays undecided, so such a request shows nothing
    // and the delegate is not told.
    obtainPermissionForMediaSourceType(
        source, [this, source, viewController] { showPicker(source, viewController); },
        [this, source, viewController] { showAccessDenied(source, viewController); });
}

LMRef<ImagePickerController> photoPicker(ImagePickerSourceType source, ImagePickerControllerDelegate* delegate)
{
    LMRef<ImagePickerController> picker = ImagePickerController::imagePickerController();
    picker->setDelegate(delegate);
    picker->setAllowsEditing(false);
    picker->setSourceType(source);
    // Passes kMaxPhotoSide, 640, as the long side the picker is asked for.
    picker->setMinimumImageLongSide(int(kMaxPhotoSide));
    return picker;
}

void qvImagePickerHelper::showPicker(ImagePickerSourceType source, ViewController* viewController)
{
    // delegate_ becomes the picker's delegate, so the picker reports to the requester, not to this
    // helper.
    presentImagePickerController(photoPicker(source, delegate_).get(), viewController);
}

// Only the camera can be missing; the user learns so instead of seeing nothing happen.
void qvImagePickerHelper::showSourceUnavailable(ImagePickerSourceType source, ViewController* viewController)
{
    LMRef<AlertController> alert =
        AlertController::alertControllerWithTitle(kNoCameraTitle, kNoCameraMessage, AlertControllerStyle::Alert);
    alert->addAction(
        AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [this](AlertAction*) { endWithoutPicker(); })
            .get());
    // Tag 0 matches neither tag in alertViewDidDismissWithButtonIndex, so on old systems any
    // answer to this alert ends the request.
    presentAlertViewController(alert.get(), viewController, source, 0);
}

void qvImagePickerHelper::showAccessDenied(ImagePickerSourceType source, ViewController* viewController)
{
    LMRef<AlertController> alert =
        AlertController::alertControllerWithTitle("", "You have disabled Photos access", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle(kOpenSettingsTitle, AlertActionStyle::Default, [this](AlertAction*) {
                         openSettingsPage();
                         // Opening the settings does not resume the request: the delegate is told
                         // it ended either way.
                         endWithoutPicker();
                     }).get());
    alert->addAction(
        AlertAction::actionWithTitle("Cancel", AlertActionStyle::Default, [this](AlertAction*) { endWithoutPicker(); })
            .get());
    presentAlertViewController(alert.get(), viewController, source, kAccessDeniedAlertTag);
}

void qvImagePickerHelper::endWithoutPicker()
{
    if (delegate_)
        delegate_->imagePickerHelperDidEndWithoutPicker();
}

void qvImagePickerHelper::presentImagePickerController(ImagePickerController* picker, ViewController* viewController)
{
    // Phones present the picker modally with no anchor.
    if (!isTablet())
        return viewController->presentViewController(picker, true);
    Window* keyWindow = Application::sharedApplication().keyWindow();
    // Without a key window the anchor rectangle is empty.
    const Rect keyWindowBounds = keyWindow ? keyWindow->bounds() : Rect{};
    // On a tablet at 8.0 or below the picker is a popover over the presenter's view pointing at
    // the key window's bounds; at 8.1 it is over-full-screen and anchored on the key window.
    if (systemVersionAgainst(kAlertControllerSystemVersion) <= 0)
        return presentInPopover(picker, viewController, keyWindowBounds);
    picker->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    anchorPopover(picker, keyWindow, keyWindowBounds);
    viewController->presentViewController(picker, true);
}

void qvImagePickerHelper::presentAlertViewController(AlertController* alert, ViewController* viewController,
                                                     ImagePickerSourceType source, int64_t tag)
{
    // Besides prePromptForAccess, old systems reach this through presentForOldIos's "No Camera"
    // alert; the AlertController's actions are dropped and only its title and message carry over.
    if (isOldSystem()) {
        pickerSourceType_ = source;
        // The explanation's "OK" shows the picker on this controller.
        tempViewController_ = viewController;
        return showOldStyleAlert(alert->title(), alert->message(), tag);
    }
    if (!isTablet())
        return viewController->presentViewController(alert, true);
    View* view = viewController->view();
    // Tablet alerts by system: exactly 8.0 (older systems returned above) presents plainly, 8.x
    // above it a popover, 9.0 and later full screen.
    if (systemVersionAgainst(kFullScreenAlertSystemVersion) < 0) {
        if (systemVersionAgainst(kAlertControllerSystemVersion) <= 0)
            return viewController->presentViewController(alert, true);
        const Size size = view->bounds().size;
        // The anchor is the view's own size shifted left: a 768-point-wide view gives a rectangle
        // at x = -537.6, 768 wide.
        return presentInPopover(alert, viewController, {{kAlertPopoverShift * size.width, 0}, size});
    }
    alert->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    anchorPopover(alert, view, view->bounds());
    viewController->presentViewController(alert, true);
}

// Both old-road entries use whatever tempViewController_ holds, set by route or
// setTempViewController.
void qvImagePickerHelper::prePromptOldIosCamera()
{
    prePromptOldIos(ImagePickerSourceType::Camera);
}

void qvImagePickerHelper::prePromptOldIosPhoto()
{
    prePromptOldIos(ImagePickerSourceType::PhotoLibrary);
}

void qvImagePickerHelper::prePromptOldIos(ImagePickerSourceType source)
{
    pickerSourceType_ = source;
    const Explanation explanation = explanationFor(source);
    // Already explained: the picker goes up at once, with no permission request on this road.
    if (explanationShown(explanation))
        return presentForOldIos(tempViewController_, pickerSourceType_);
    // Otherwise the picker waits for the explanation's "OK", which reaches
    // alertViewDidDismissWithButtonIndex under kExplanationAlertTag.
    rememberExplanationShown(explanation);
    showOldStyleAlert(localizedString(explanation.title), localizedString(explanation.message),
                      kExplanationAlertTag);
}

void qvImagePickerHelper::showOldStyleAlert(const std::string& title, const std::string& message, int64_t tag)
{
    std::vector<std::string> others;
    // Only the refusal gets a second button; every other tag shows "OK" alone.
    if (tag == kAccessDeniedAlertTag)
        others.emplace_back(kOpenSettingsTitle);
    // The helper is the alert's delegate; as the process-long shared instance it outlives the
    // alert.
    LMRef<AlertView> alert = AlertView::alertView(title, message, this, "OK", others);
    alert->setTag(tag);
    alert->show();
}

void qvImagePickerHelper::presentForOldIos(ViewController* viewController, ImagePickerSourceType source)
{
    // A null presenter ends silently: no picker appears and the delegate is not told.
    if (!viewController)
        return;
    if (!ImagePickerController::isSourceTypeAvailable(source))
        return showSourceUnavailable(source, viewController);
    // Presented plainly, without the tablet cases of presentImagePickerController.
    viewController->presentViewController(photoPicker(source, delegate_).get(), true);
}

void qvImagePickerHelper::alertViewDidDismissWithButtonIndex(AlertView& alert, int64_t index)
{
    // The explanation's "OK" (index 0) shows the picker; the refusal's index 1 opens the settings
    // page and then ends; the refusal's "OK" and any answer to the "No Camera" alert (tag 0) only
    // end.
    if (alert.tag() == kExplanationAlertTag && index == kOldStyleOKButton)
        return presentForOldIos(tempViewController_, pickerSourceType_);
    if (alert.tag() == kAccessDeniedAlertTag && index == kOldStyleOpenSettingsButton)
        openSettingsPage();
    endWithoutPicker();
}
